/*
 * Checks the text block that Grid prints for a board, in two ways. Literal boards are compared
 * with their blocks character by character, and a second suite derives the block's size and line
 * lengths from the number of digits in the widest tile. Both build the Grid from cells and also
 * check maxStrLenInGrid(), the width on which the whole layout depends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "Boards.hpp"
#include "CaseNames.hpp"
#include "Grid.hpp"

using boards::gridFrom;

namespace {

using cases::operator<<;

// A board as the player sees it: its cells, how wide its widest tile is, and the block of
// text that the console prints for it.
struct RenderCase {
    const char* name;
    boards::Cells cells;
    // Counted in characters and never below 1, even for a board without tiles.
    int width;
    const char* block;
};

class GridRenderCases : public testing::TestWithParam<RenderCase> {};

}  // namespace

TEST_P(GridRenderCases, BlockShowsEveryTileInCellsOfTheWidestTilesWidth) {
    const RenderCase& row = GetParam();
    const Grid grid = gridFrom(row.cells);
    EXPECT_EQ(grid.maxStrLenInGrid(), row.width);
    EXPECT_EQ(grid.description(), row.block);
}

// A cell is a bar, a space and the tile padded on its right to the common width, and one more bar
// closes the row. A line is thus 4 * (width + 2) + 1 characters long: 13 for width 1, 17 for width
// 2 and 25 for width 4. The empty lines before and after the block are part of it.
INSTANTIATE_TEST_SUITE_P(
    LiteralBoards, GridRenderCases,
    testing::Values(RenderCase{"EmptyBoardHasOneCharacterCells",
                               {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                               1,
                               "\n"
                               "-------------\n"
                               "|  |  |  |  |\n"
                               "|  |  |  |  |\n"
                               "|  |  |  |  |\n"
                               "|  |  |  |  |\n"
                               "-------------\n"
                               "\n"},
                    RenderCase{"FirstBoardOfAGameShowsItsTwoInOneCharacterCells",
                               {{0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                               1,
                               "\n"
                               "-------------\n"
                               "|  |  |  |  |\n"
                               "|  |  | 2|  |\n"
                               "|  |  |  |  |\n"
                               "|  |  |  |  |\n"
                               "-------------\n"
                               "\n"},
                    RenderCase{"TwoDigitTileWidensEveryCell",
                               {{16, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                               2,
                               "\n"
                               "-----------------\n"
                               "| 16| 2 |   |   |\n"
                               "|   |   | 2 |   |\n"
                               "|   |   |   |   |\n"
                               "|   |   |   |   |\n"
                               "-----------------\n"
                               "\n"},
                    RenderCase{"FourDigitTileWidensEveryCellAndTheBorderToTwentyFiveDashes",
                               {{0, 0, 0, 0}, {0, 1024, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}},
                               4,
                               "\n"
                               "-------------------------\n"
                               "|     |     |     |     |\n"
                               "|     | 1024|     |     |\n"
                               "|     |     |     |     |\n"
                               "| 2   |     |     |     |\n"
                               "-------------------------\n"
                               "\n"}),
    cases::byName);

class GridRenderShape : public testing::TestWithParam<int> {};

TEST_P(GridRenderShape, BlockHasEightLinesOfTheWidthOfItsWidestTile) {
    const int widest = GetParam();
    const int width = static_cast<int>(std::to_string(widest).size());
    // The other tiles go up to 16, so every parameter, from 32 on, is the widest tile on the
    // board.
    const Grid grid = gridFrom({{2, 0, 4, 0}, {0, widest, 0, 8}, {0, 0, 0, 0}, {16, 0, 2, 2}});
    const std::string block = grid.description();

    EXPECT_EQ(grid.maxStrLenInGrid(), width);
    // One newline opens the block, six end the two borders and four rows, and one makes the empty
    // line at the end.
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 8);
    // Six lines of 4 * width + 9 characters, each with its newline, plus the first and last
    // newline: 6 * (4 * width + 10) + 2, which is 158 for width 4.
    EXPECT_EQ(block.size(), static_cast<std::size_t>(24 * width + 62));
    EXPECT_EQ(block.front(), '\n');
    const std::string border(static_cast<std::size_t>(4 * width + 9), '-');
    // The last border is followed by two newlines, its own and that of the empty line, hence the
    // 2.
    EXPECT_EQ(block.substr(block.size() - border.size() - 2), border + "\n\n");

    std::istringstream lines(block.substr(1));
    std::string line;
    for (int index = 0; index < 6 && std::getline(lines, line); ++index) {
        EXPECT_EQ(line.size(), border.size()) << "line " << index << ": '" << line << "'";
    }
}

// One tile for each width from 2 to 7 digits.
INSTANTIATE_TEST_SUITE_P(WidestTiles, GridRenderShape,
                         testing::Values(32, 128, 2048, 16384, 131072, 2097152));
