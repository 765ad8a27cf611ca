/*
 * Checks a four by four board of merging number tiles: how one line slides and merges, how the
 * four swipes apply that to the board, which writes are refused, how a random empty cell is picked
 * and when the game is over. One table of lines drives both the single-line tests and the swipes,
 * each line being repeated over the board as rows or as columns. The random tests share the global
 * state of rand(), so they seed it again before the grid draws. A board that is full and has no
 * equal neighbours is the starting point for most of the other cases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Boards.hpp"
#include "CaseNames.hpp"
#include "Grid.hpp"

using boards::Cells;
using boards::cellsOf;
using boards::gridFrom;
using boards::transposed;
using Line = std::vector<int>;

namespace {

Cells everyRowIs(const Line& line) {
    return Cells(4, line);
}

// The first value of the line lands in the top row and the last in the bottom row, so the high end
// of a line is the bottom of the board. For 2, 2, 2, 0 the top three rows hold only 2 and the
// bottom row only 0.
Cells everyColumnIs(const Line& line) {
    return transposed(everyRowIs(line));
}

// A full board on which no two neighbours are equal.
const Cells stuckBoard = {
    {2, 4, 8, 16},
    {32, 64, 128, 256},
    {512, 1024, 2048, 4096},
    {8192, 2, 4, 8},
};

}  // namespace

struct LineCase {
    Line line;
    Line towardHighEnd;  // swipeLine, and the row swiped right
    Line towardLowEnd;   // the row swiped left
};

namespace {

std::string joined(const Line& line, const std::string& separator) {
    std::string text;
    for (const int value : line) {
        // The text is empty only before the first value, as std::to_string never gives an empty
        // string, so separators stand between values and not at the ends.
        text += (text.empty() ? "" : separator) + std::to_string(value);
    }
    return text;
}

}  // namespace

// GoogleTest finds this through the namespace of LineCase when it prints a parameter. Both
// therefore sit in the global namespace; inside the unnamed one, the lookup by argument type would
// miss the function.
void PrintTo(const LineCase& lineCase, std::ostream* out) {
    *out << joined(lineCase.line, ", ") << " swiped right: " << joined(lineCase.towardHighEnd, ", ")
         << ", left: " << joined(lineCase.towardLowEnd, ", ");
}

class GridLineRules : public testing::TestWithParam<LineCase> {};

TEST_P(GridLineRules, SwipeLineSlidesAndMergesTowardTheHighEnd) {
    EXPECT_EQ(Grid().swipeLine(GetParam().line), GetParam().towardHighEnd);
}

// A swipe to the left is the mirror image of one to the right, not the same result pushed to the
// other side. In a run of three the pair farthest from the destination merges: 2, 2, 2, 0 gives 0,
// 0, 4, 2 to the right but 2, 4, 0, 0 to the left.
TEST_P(GridLineRules, RowsSwipedRightAndLeftSlideAndMergeTowardTheHighAndTheLowEnd) {
    Grid right = gridFrom(everyRowIs(GetParam().line));
    right.swipeRight();
    EXPECT_EQ(cellsOf(right), everyRowIs(GetParam().towardHighEnd));

    Grid left = gridFrom(everyRowIs(GetParam().line));
    left.swipeLeft();
    EXPECT_EQ(cellsOf(left), everyRowIs(GetParam().towardLowEnd));
}

TEST_P(GridLineRules, ColumnsSwipedDownAndUpLikeRowsRightAndLeft) {
    Grid down = gridFrom(everyColumnIs(GetParam().line));
    down.swipeDown();
    EXPECT_EQ(cellsOf(down), everyColumnIs(GetParam().towardHighEnd));

    Grid up = gridFrom(everyColumnIs(GetParam().line));
    up.swipeUp();
    EXPECT_EQ(cellsOf(up), everyColumnIs(GetParam().towardLowEnd));
}

// The last argument names each case after its line, such as Line_2_2_2_0. GoogleTest needs names
// that are unique and made of letters, digits and underscores, so a line may appear once only and
// may hold no negative value.
INSTANTIATE_TEST_SUITE_P(LineTable, GridLineRules,
                         testing::Values(LineCase{{2, 2, 2, 0}, {0, 0, 4, 2}, {2, 4, 0, 0}},
                                         LineCase{{0, 2, 2, 2}, {0, 0, 4, 2}, {2, 4, 0, 0}},
                                         LineCase{{2, 2, 2, 2}, {0, 0, 4, 4}, {4, 4, 0, 0}},
                                         LineCase{{4, 2, 2, 2}, {0, 4, 4, 2}, {4, 2, 4, 0}},
                                         LineCase{{4, 4, 4, 0}, {0, 0, 8, 4}, {4, 8, 0, 0}},
                                         LineCase{{8, 4, 4, 0}, {0, 0, 8, 8}, {8, 8, 0, 0}},
                                         LineCase{{4, 4, 8, 8}, {0, 0, 8, 16}, {8, 16, 0, 0}},
                                         LineCase{{2, 2, 4, 4}, {0, 0, 4, 8}, {4, 8, 0, 0}},
                                         LineCase{{4, 2, 2, 4}, {0, 4, 4, 4}, {4, 4, 4, 0}},
                                         LineCase{{16, 16, 16, 16}, {0, 0, 32, 32}, {32, 32, 0, 0}},
                                         LineCase{{2, 0, 0, 2}, {0, 0, 0, 4}, {4, 0, 0, 0}},
                                         LineCase{{2, 0, 2, 0}, {0, 0, 0, 4}, {4, 0, 0, 0}},
                                         LineCase{{2, 4, 8, 16}, {2, 4, 8, 16}, {2, 4, 8, 16}},
                                         LineCase{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}),
                         [](const auto& info) { return "Line_" + joined(info.param.line, "_"); });

TEST(GridLine, MergedTileIsNotMergedAgainInTheSamePass) {
    // The two 4s become an 8 in the higher of their cells, next to an 8 that was there before. The
    // new 8 must stay apart from it, or the line would end in 16.
    EXPECT_EQ(Grid().mergeLine({0, 4, 4, 8}), (Line{0, 0, 8, 8}));
    // Merging alone leaves gaps: the pairs give 0, 4, 0, 4, and the line table expects 0, 0, 4, 4
    // from a whole swipe, so the tiles have to be compacted again after the merge.
    EXPECT_EQ(Grid().mergeLine({2, 2, 2, 2}), (Line{0, 4, 0, 4}));
}

TEST(GridLine, CompactionCarriesATileAcrossTheWholeLine) {
    // Fewer than three passes leave 2, 2, 0, 2 or 2, 0, 2, 2.
    EXPECT_EQ(Grid().defragmentLine({2, 2, 2, 0}), (Line{0, 2, 2, 2}));
    EXPECT_EQ(Grid().defragmentLine({8, 0, 0, 0}), (Line{0, 0, 0, 8}));
    // Tiles keep their order while they move: the 2 reaches the end and the 4 stops behind it.
    EXPECT_EQ(Grid().defragmentLine({4, 0, 2, 0}), (Line{0, 0, 4, 2}));
}

// The fifth value is dropped and the 4 comes first, so the reversal starts from the fourth cell
// and not from the end of the vector passed in.
TEST(GridLine, ReverseLineReadsOnlyTheBoardWidth) {
    EXPECT_EQ(Grid().reverseLine({1, 2, 3, 4, 5}), (Line{4, 3, 2, 1}));
}

class GridSetCell : public testing::TestWithParam<std::tuple<int, int>> {};

// Both forms of setCell must refuse. The board comparison catches a write that lands elsewhere:
// row 0, column 4 counted as a flat index is 4, the cell that holds 32, and a 2 there would show.
TEST_P(GridSetCell, RefusesACoordinateOffTheBoardAndLeavesTheBoardUnchanged) {
    Grid grid = gridFrom(stuckBoard);
    EXPECT_FALSE(grid.setCell(GetParam(), 2));
    EXPECT_FALSE(grid.setCell(std::get<0>(GetParam()), std::get<1>(GetParam()), 2));
    EXPECT_EQ(cellsOf(grid), stuckBoard);
}

// The pairs with one valid coordinate, such as 0, 4 and -1, 0, make sure that row and column are
// each checked, at both ends of the range.
INSTANTIATE_TEST_SUITE_P(OffTheBoard, GridSetCell,
                         testing::Values(std::make_tuple(4, 0), std::make_tuple(0, 4),
                                         std::make_tuple(4, 4), std::make_tuple(-1, 0),
                                         std::make_tuple(0, -1), std::make_tuple(-1, -1),
                                         std::make_tuple(-5, 7)));

// An empty board with the value in the cell alone, set through either form of setCell.
void expectOnlyTheCellSet(int row, int col, int value) {
    Grid byCoordinate;
    EXPECT_TRUE(byCoordinate.setCell(std::make_tuple(row, col), value));
    Grid byRowAndColumn;
    EXPECT_TRUE(byRowAndColumn.setCell(row, col, value));
    Cells expected(4, Line(4, 0));
    // A negative coordinate would turn into a huge unsigned index here, and at() would throw
    // instead of writing outside the vector.
    expected.at(static_cast<unsigned>(row)).at(static_cast<unsigned>(col)) = value;
    EXPECT_EQ(cellsOf(byCoordinate), expected);
    EXPECT_EQ(cellsOf(byRowAndColumn), expected);
}

TEST(GridSetCellOnTheBoard, StoresTheValueInTheLastCell) {
    expectOnlyTheCellSet(3, 3, 8);
}

TEST(GridSetCellOnTheBoard, StoresTheValueInTheFirstCell) {
    expectOnlyTheCellSet(0, 0, 4);
}

class GridRandomEmptyCell : public testing::TestWithParam<unsigned> {
protected:
    // The value rand() gives first after seeding with this test's seed.
    int firstRandAfterSeeding() const {
        // This uses up one draw, so a test has to call srand() with the same seed again before the
        // grid draws, or the grid would see the second value.
        std::srand(GetParam());
        return std::rand();
    }
};

TEST_P(GridRandomEmptyCell, PickFollowsTheRowMajorListOfEmptyCells) {
    Cells cells = stuckBoard;
    // The order matters, because the expected cell is found by position in this list. A first draw
    // of 7 gives 7 % 5 = 2, which is the cell 1, 0.
    const std::vector<std::tuple<int, int>> emptyInRowMajorOrder = {
        {0, 1}, {0, 3}, {1, 0}, {2, 2}, {3, 1}};
    for (const auto& [r, c] : emptyInRowMajorOrder) {
        cells.at(r).at(c) = 0;
    }
    const Grid grid = gridFrom(cells);
    const auto expected = emptyInRowMajorOrder.at(static_cast<unsigned>(firstRandAfterSeeding()) %
                                                  emptyInRowMajorOrder.size());
    std::srand(GetParam());
    EXPECT_EQ(grid.getRandomEmptyCellCoord(), expected);
}

TEST_P(GridRandomEmptyCell, PickOnAnEmptyBoardIsTheDrawnCellInRowMajorOrder) {
    // Index 6, for example, stands for row 6 / 4 = 1 and column 6 % 4 = 2.
    const int index = static_cast<int>(static_cast<unsigned>(firstRandAfterSeeding()) % 16U);
    std::srand(GetParam());
    EXPECT_EQ(Grid().getRandomEmptyCellCoord(), std::make_tuple(index / 4, index % 4));
}

TEST_P(GridRandomEmptyCell, TheOnlyEmptyCellIsReturnedAfterOneDraw) {
    Cells cells = stuckBoard;
    cells.at(2).at(1) = 0;
    std::srand(GetParam());
    std::rand();
    const int secondDraw = std::rand();

    std::srand(GetParam());
    EXPECT_EQ(gridFrom(cells).getRandomEmptyCellCoord(), std::make_tuple(2, 1));
    // The next value is the second of the sequence, so exactly one draw was made even though there
    // was nothing to choose between. The board is built after the seeding, so a draw in gridFrom
    // would fail this too.
    EXPECT_EQ(std::rand(), secondDraw);
}

TEST_P(GridRandomEmptyCell, FullBoardGivesNoCellWithoutDrawing) {
    const int firstDraw = firstRandAfterSeeding();
    std::srand(GetParam());
    Grid grid = gridFrom(stuckBoard);
    const auto coord = grid.getRandomEmptyCellCoord();
    EXPECT_EQ(coord, std::make_tuple(-1, -1));
    // The generator still gives its first value, so neither building the full board nor asking it
    // for a cell has drawn.
    EXPECT_EQ(std::rand(), firstDraw);
    // The pair -1, -1 that stands for no cell can be handed straight to setCell, which refuses it.
    EXPECT_FALSE(grid.setCell(coord, 2));
    EXPECT_EQ(cellsOf(grid), stuckBoard);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridRandomEmptyCell, testing::Values(1U, 2U, 7U, 42U, 2026U));

// Seeds are tried until every cell has been picked once: a pick that skips a cell, such as
// one drawn modulo 15, never gets there.
TEST(GridRandomEmptyCellOnAnEmptyBoard, PicksEachOfTheSixteenCellsForSomeDraw) {
    std::set<std::tuple<int, int>> picked;
    // The set ignores repeated cells, and the limit of 1000 seeds ends the loop if some cell never
    // comes up; the count after the loop then fails.
    for (unsigned seed = 1; seed <= 1000 && picked.size() < 16; ++seed) {
        std::srand(seed);
        const auto index = static_cast<unsigned>(std::rand()) % 16U;
        std::srand(seed);
        const auto cell = Grid().getRandomEmptyCellCoord();
        ASSERT_EQ(cell, std::make_tuple(static_cast<int>(index / 4), static_cast<int>(index % 4)))
            << "seed " << seed;
        picked.insert(cell);
    }
    EXPECT_EQ(picked.size(), 16U);
}

namespace {

using cases::operator<<;

// The result of setCell is ignored, so a coordinate off the board would quietly give the unchanged
// stuck board. The value 0 empties the cell.
Grid stuckBoardWith(int row, int col, int value) {
    Grid grid = gridFrom(stuckBoard);
    grid.setCell(row, col, value);
    return grid;
}

struct EndOfGameCase {
    const char* name;
    Grid board;
    bool full;
    bool over;
};

}  // namespace

class GridEndOfGame : public testing::TestWithParam<EndOfGameCase> {};

TEST_P(GridEndOfGame, IsFullWithNoCellEmptyAndOverWhenAlsoNoTwoNeighboursAreEqual) {
    EXPECT_EQ(GetParam().board.isFull(), GetParam().full) << "isFull";
    EXPECT_EQ(GetParam().board.isOver(), GetParam().over) << "isOver";
}

// Each changed cell makes one equal pair and no other: 8192 at 3, 1 matches its left neighbour, 2
// at 1, 0 the cell above, 4 at 3, 3 its left neighbour and 4096 there the cell above. The last row
// and column are covered because a scan that stops one short would miss them.
INSTANTIATE_TEST_SUITE_P(
    Boards, GridEndOfGame,
    testing::Values(EndOfGameCase{"NewBoard", Grid(), false, false},
                    EndOfGameCase{"FullWithoutEqualNeighbours", gridFrom(stuckBoard), true, true},
                    EndOfGameCase{"OneEmptyCell", stuckBoardWith(3, 3, 0), false, false},
                    EndOfGameCase{"EqualPairInARow", stuckBoardWith(3, 1, 8192), true, false},
                    EndOfGameCase{"EqualPairOnlyInAColumn", stuckBoardWith(1, 0, 2), true, false},
                    EndOfGameCase{"EqualPairInTheLastRow", stuckBoardWith(3, 3, 4), true, false},
                    EndOfGameCase{"EqualPairInTheLastColumn", stuckBoardWith(3, 3, 4096), true,
                                  false}),
    cases::byName);
