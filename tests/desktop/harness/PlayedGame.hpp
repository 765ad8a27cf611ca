#pragma once

// What every desktop test plays the game with, under a private X server and on a Wayland
// desktop alike: the boards read where the game shows them, and arrows pressed where the
// game sees them. The fixture of each kind of desktop says where those are.

#include <gtest/gtest.h>

#include <chrono>

#include "Arrow.hpp"
#include "Boards.hpp"
#include "GrowingText.hpp"
#include "ShownBoards.hpp"

class PlayedGame : public testing::Test {
protected:
    // Where the boards are read: the game's output, or what the terminal it runs in shows.
    virtual GrowingText& shownText() = 0;

    // Presses the arrow, holds it until the game has seen it, and releases it: the quickest
    // press that the game takes, so that a whole game takes no longer than the game needs.
    // What longer presses give is tested on its own.
    virtual void pressAndRelease(const Arrow& arrow) = 0;

    // Fatal: the banner, which must come first within the timeout, then the first board,
    // which must hold one 2 and nothing else; it becomes board.
    void expectTheStart(std::chrono::milliseconds timeout = boardTimeout);

    // Fatal: the first board, as expectTheStart() reads it after the banner.
    void expectTheFirstBoard();

    // The next board the game shows, which must come within boardTimeout in the exact format.
    boards::Cells nextBoard();

    // Fatal: checks that the next board is board moved toward the arrow plus one new 2; it
    // becomes board.
    void expectMove(const Arrow& arrow);

    // Fatal: presses random arrows, checking every move, until the arrow drawn next would
    // end the game; that arrow, not pressed, is left in arrowThatEndsIt. A failure, or a
    // game still going after wholeGameTimeout, names the moves played.
    void playUntilTheNextArrowEndsTheGame(unsigned seed, Arrow& arrowThatEndsIt);

    // Far longer than a whole game takes, even on a loaded machine, and short enough to
    // leave the test's own time limit the rest of its steps.
    static constexpr std::chrono::seconds wholeGameTimeout{90};

    // Fatal: presses random arrows until the game is over, checking every move.
    void playToGameOver(unsigned seed);

    // Fatal: plays to game over, then checks that the final board comes again.
    void playWholeGame(unsigned seed);

    // The board last shown.
    boards::Cells board;
};
