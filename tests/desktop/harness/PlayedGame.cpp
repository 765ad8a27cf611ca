/*
 * Plays the game against a model of it: board holds the last board shown, and each move is checked
 * against it and then replaces it. An arrow is pressed first and its board read after, one at a
 * time, so the start must have been read before any move.
 */
#include "PlayedGame.hpp"

#include <random>
#include <string>

void PlayedGame::expectTheStart(std::chrono::milliseconds timeout) {
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(shownText(), board, timeout));
}

void PlayedGame::expectTheFirstBoard() {
    ASSERT_NO_FATAL_FAILURE(expectTheFirstBoardIn(shownText(), board));
}

boards::Cells PlayedGame::nextBoard() {
    return nextBoardIn(shownText());
}

void PlayedGame::expectMove(const Arrow& arrow) {
    ASSERT_NO_FATAL_FAILURE(expectMoveIn(shownText(), board, arrow));
}

void PlayedGame::playUntilTheNextArrowEndsTheGame(unsigned seed, Arrow& arrowThatEndsIt) {
    // One seed gives the same draws again with the same standard library, so a failed game can be
    // repeated.
    std::mt19937 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + wholeGameTimeout;
    std::string played;
    for (int move = 0;; ++move) {
        const Arrow& arrow = arrows::all[std::uniform_int_distribution<int>(0, 3)(random)];
        // Asked of board before the press, which is why the last arrow can be handed back
        // unpressed.
        if (boards::endsTheGame(board, arrow.direction)) {
            arrowThatEndsIt = arrow;
            return;
        }
        ASSERT_TRUE(std::chrono::steady_clock::now() < deadline)
            << "the game still goes on after " << wholeGameTimeout.count() << " s and " << move
            << " moves:" << played;
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow))
            << "move " << move << ", " << arrow.keyName << ", after the moves:" << played;
        played += std::string(" ") + arrow.keyName;
    }
}

void PlayedGame::playToGameOver(unsigned seed) {
    // Only a starting value: the call below overwrites it or fails, and a failure returns before
    // it is used.
    Arrow last = arrows::left;
    ASSERT_NO_FATAL_FAILURE(playUntilTheNextArrowEndsTheGame(seed, last));
    pressAndRelease(last);
    ASSERT_NO_FATAL_FAILURE(expectMove(last)) << "the last move";
}

void PlayedGame::playWholeGame(unsigned seed) {
    ASSERT_NO_FATAL_FAILURE(playToGameOver(seed));
    ASSERT_EQ(nextBoard(), board) << "the final board again";
}
