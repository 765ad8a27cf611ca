/*
 * Drives Game through its public calls and reads its state back from the text it prints, since the
 * printed board is parsed into cells for each comparison. Tile positions come from rand(), so
 * tests seed it first or search for a seed that gives the board they need. Expected swipes come
 * from the helpers in boards, which makes these tests about Game choosing the right swipe for a
 * direction.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "CaseNames.hpp"
#include "CoutCapture.hpp"
#include "Game.hpp"

using boards::Cells;
using boards::countOf;

namespace {

Cells oneTwoAt(int row, int col) {
    Cells cells(4, std::vector<int>(4, 0));
    cells.at(row).at(col) = 2;
    return cells;
}

}  // namespace

class GameTest : public testing::Test {
protected:
    // The board as the game prints it.
    Cells printedBoard() {
        // Takes all the text captured so far, so anything printed earlier has to be taken before
        // this call or the parser gets it as well. Text that is no board fails the test and yields
        // empty Cells, which equal no 4 by 4 board.
        game.coutGrid();
        const auto cells = boards::parseBlock(output.take());
        EXPECT_TRUE(cells.has_value());
        return cells.value_or(Cells{});
    }

    // The game puts its tiles where rand() says, so seeds are tried until its first tile
    // lands on the cell.
    void startWithOneTwoAt(int row, int col) {
        // Which seed fits depends on the C library's rand(), so none is written down. Each try
        // needs a new Game, or tiles of earlier tries would still be on the board.
        for (unsigned seed = 1; seed <= 1000; ++seed) {
            game = Game();
            std::srand(seed);
            game.popRandomNumber();
            if (printedBoard() == oneTwoAt(row, col)) {
                return;
            }
        }
        // Ends only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        FAIL() << "no seed up to 1000 puts the first tile on (" << row << ", " << col << ")";
    }

    void addTiles(int count) {
        for (int n = 0; n < count; ++n) {
            game.popRandomNumber();
        }
    }

    // Declared before the game, so that the capture is in place while the game is built and
    // destroyed.
    CoutCapture output;
    Game game;
};

TEST_F(GameTest, CoutGridWritesExactlyTheBoardBlock) {
    game.coutGrid();
    EXPECT_EQ(output.take(), Grid().description());
}

// Nothing is swiped, so no tiles merge and the counts are exact: after 5 calls there are 5 twos
// and 11 empty cells.
TEST_F(GameTest, EachNewTileIsATwoOnAnEmptyCell) {
    std::srand(3);
    for (int tiles = 1; tiles <= 16; ++tiles) {
        game.popRandomNumber();
        const Cells board = printedBoard();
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

namespace {

using cases::operator<<;

struct SwipeCase {
    const char* name;
    kbdh::Direction direction;
    // Where the one tile of a board, a 2 at (1, 2), ends.
    int row;
    int col;
};

}  // namespace

class GameSwipe : public GameTest, public testing::WithParamInterface<SwipeCase> {};

// From (1, 2) the four swipes end on four different cells, so a mixed-up direction shows at once.
// One tile cannot merge, though, which is why a second board follows.
TEST_P(GameSwipe, EachDirectionSelectsItsOwnSwipe) {
    ASSERT_NO_FATAL_FAILURE(startWithOneTwoAt(1, 2));
    game.swipe(GetParam().direction);
    EXPECT_EQ(printedBoard(), oneTwoAt(GetParam().row, GetParam().col));

    // A board of several tiles, on which each direction slides and merges differently.
    game = Game();
    std::srand(11);
    addTiles(6);
    const Cells before = printedBoard();
    std::set<Cells> outcomes;
    for (const auto direction : {kbdh::Up, kbdh::Down, kbdh::Left, kbdh::Right}) {
        outcomes.insert(boards::swiped(before, direction));
    }
    // The six tiles fall where this library's rand() puts them. If two directions gave the same
    // board, a swipe in the wrong one could pass unnoticed, so the test insists on four different
    // outcomes.
    ASSERT_EQ(outcomes.size(), 4U) << "the four swipes should differ on\n"
                                   << boards::toString(before);
    game.swipe(GetParam().direction);
    EXPECT_EQ(printedBoard(), boards::swiped(before, GetParam().direction));
}

INSTANTIATE_TEST_SUITE_P(Directions, GameSwipe,
                         testing::Values(SwipeCase{"Up", kbdh::Up, 0, 2},
                                         SwipeCase{"Down", kbdh::Down, 3, 2},
                                         SwipeCase{"Left", kbdh::Left, 1, 0},
                                         SwipeCase{"Right", kbdh::Right, 1, 3}),
                         cases::byName);

class GameSwipeOutsideDirections : public GameTest, public testing::WithParamInterface<int> {};

// The cast makes a value that is none of the four directions, and swipe() has to ignore it instead
// of falling back on one of them.
TEST_P(GameSwipeOutsideDirections, LeavesTheBoardUnchanged) {
    std::srand(5);
    addTiles(6);
    const Cells before = printedBoard();
    game.swipe(static_cast<kbdh::Direction>(GetParam()));
    EXPECT_EQ(printedBoard(), before);
}

INSTANTIATE_TEST_SUITE_P(Values, GameSwipeOutsideDirections, testing::Values(-1, 4, 99));
