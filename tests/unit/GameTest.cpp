/*
 * Drives a Game and reads its board back from the text it prints, with each printed block parsed
 * into cells. The swipe tests seed std::rand, add six tiles, keep that board, and compare the one
 * printed after the swipe with it or with what boards::swiped makes of it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "CoutCapture.hpp"
#include "Game.hpp"

using boards::Cells;

namespace {

int countOf(int value, const Cells& cells) {
    int count = 0;
    for (const auto& row : cells) {
        for (const int cell : row) {
            count += cell == value ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class GameTest : public testing::Test {
protected:
    // The board as the game prints it.
    Cells printedBoard() {
        game.coutGrid();
        // A block that cannot be parsed is recorded as a failure without stopping the test, which
        // goes on with an empty Cells.
        const auto cells = boards::parseBlock(output.take());
        EXPECT_TRUE(cells.has_value());
        return cells.value_or(Cells{});
    }

    void addTiles(int count) {
        for (int n = 0; n < count; ++n) {
            game.popRandomNumber();
        }
    }

    // Declared before game, so it is constructed first and destroyed last.
    CoutCapture output;
    Game game;
};

TEST_F(GameTest, CoutGridWritesExactlyTheBoardBlock) {
    game.coutGrid();
    EXPECT_EQ(output.take(), Grid().description());
}

TEST_F(GameTest, EachNewTileIsATwoOnAnEmptyCell) {
    std::srand(3);
    for (int tiles = 1; tiles <= 16; ++tiles) {
        game.popRandomNumber();
        const Cells board = printedBoard();
        // The two counts add up to 16, so no tile can have another value: after 5 draws there are
        // five 2s and eleven 0s.
        EXPECT_EQ(countOf(2, board), tiles);
        EXPECT_EQ(countOf(0, board), 16 - tiles);
    }
}

TEST_F(GameTest, NewTileOnAFullBoardChangesNothing) {
    addTiles(16);
    const Cells full = printedBoard();
    game.popRandomNumber();
    EXPECT_EQ(printedBoard(), full);
    EXPECT_FALSE(game.isOver()) << "a board of equal tiles can still merge";
}

class GameSwipe : public GameTest, public testing::WithParamInterface<kbdh::Direction> {};

TEST_P(GameSwipe, EachDirectionSelectsItsOwnSwipe) {
    std::srand(11);
    addTiles(6);
    const Cells before = printedBoard();
    std::set<Cells> outcomes;
    for (const auto direction : {kbdh::Up, kbdh::Down, kbdh::Left, kbdh::Right}) {
        outcomes.insert(boards::swiped(before, direction));
    }
    // Were two outcomes equal, a swipe in the wrong direction could pass the check below.
    ASSERT_EQ(outcomes.size(), 4U) << "the four swipes should differ on\n"
                                   << boards::toString(before);

    game.swipe(GetParam());
    EXPECT_EQ(printedBoard(), boards::swiped(before, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Directions, GameSwipe,
                         testing::Values(kbdh::Up, kbdh::Down, kbdh::Left, kbdh::Right),
                         [](const auto& info) { return boards::toString(info.param); });

// The parameter is an int, so that numbers such as 99 can be cast to a Direction.
class GameSwipeOutsideDirections : public GameTest, public testing::WithParamInterface<int> {};

TEST_P(GameSwipeOutsideDirections, LeavesTheBoardUnchanged) {
    std::srand(5);
    addTiles(6);
    const Cells before = printedBoard();
    game.swipe(static_cast<kbdh::Direction>(GetParam()));
    EXPECT_EQ(printedBoard(), before);
}

INSTANTIATE_TEST_SUITE_P(Values, GameSwipeOutsideDirections, testing::Values(-1, 4, 99));
