/*
 * Reads boards out of a game's text and checks them with gtest. The checks for a start, a first
 * board and a move all go through expectNextBoardIn(), and the caller's board carries the state
 * from one check to the next. A fatal assertion returns only from its own function, so each nested
 * call is wrapped in ASSERT_NO_FATAL_FAILURE to stop its caller too.
 */
#include "ShownBoards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BoardText.hpp"

namespace {

// What a test says of a board that did not come in time.
std::string noBoardWithin(std::chrono::milliseconds timeout) {
    return "no board within " + std::to_string(timeout.count()) + " ms";
}

int highestTileOn(const boards::Cells& cells) {
    int highest = 0;
    for (const auto& row : cells) {
        highest = std::max(highest, *std::max_element(row.begin(), row.end()));
    }
    return highest;
}

}  // namespace

boards::Cells expectBoardIn(const std::optional<std::string>& block) {
    EXPECT_TRUE(block.has_value()) << noBoardWithin(boardTimeout);
    // EXPECT_TRUE lets the function go on, so a missing block must be replaced by empty text here.
    const auto cells = boards::parseBlock(block.value_or(""));
    EXPECT_TRUE(cells.has_value()) << "not a board block:\n" << block.value_or("");
    return cells.value_or(boards::Cells{});
}

boards::Cells nextBoardIn(GrowingText& text) {
    return expectBoardIn(text.nextBlock(boardTimeout));
}

void expectNextBoardIn(GrowingText& text, boards::Cells& board) {
    const auto block = text.nextBlock(boardTimeout);
    ASSERT_TRUE(block.has_value()) << noBoardWithin(boardTimeout);
    const auto cells = boards::parseBlock(*block);
    ASSERT_TRUE(cells.has_value()) << "not a board block:\n" << *block;
    // Assigned only after both assertions, so a failure leaves the caller's board as it was.
    board = *cells;
}

void expectTheFirstBoardIn(GrowingText& text, boards::Cells& board) {
    ASSERT_NO_FATAL_FAILURE(expectNextBoardIn(text, board));
    ASSERT_EQ(boards::tilesOn(board), 1) << boards::toString(board);
    ASSERT_EQ(highestTileOn(board), 2) << "the first tile is a 2:\n" << boards::toString(board);
}

void expectTheStartIn(GrowingText& text, boards::Cells& board, std::chrono::milliseconds timeout) {
    // The timeout covers the banner alone; the board after it has boardTimeout of its own.
    ASSERT_TRUE(text.expectText(boards::bannerLine, timeout)) << text.rest();
    ASSERT_NO_FATAL_FAILURE(expectTheFirstBoardIn(text, board));
}

void expectMoveIn(GrowingText& text, boards::Cells& board, const Arrow& arrow) {
    boards::Cells after;
    ASSERT_NO_FATAL_FAILURE(expectNextBoardIn(text, after));
    // Comparing with "" makes a failure print the reason returned.
    ASSERT_EQ(boards::whyNotOneMove(board, arrow.direction, after), "");
    // The next move is checked against this board.
    board = after;
}
