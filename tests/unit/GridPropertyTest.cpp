/*
 * Checks rules that hold for any board by trying them on thousands of random ones, with no
 * expected boards written out. RandomBoards supplies the cells, after() runs one swipe on a Grid
 * built from them, and the tests compare the cells before and after. The symmetry tests express
 * each swipe through another one, so the four have to agree with each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Boards.hpp"
#include "CaseNames.hpp"
#include "Grid.hpp"

using boards::Cells;
using boards::cellsOf;
using boards::gridFrom;
using boards::tilesOn;
using boards::transposed;

namespace {

constexpr int boardsPerProperty = 2000;

// One of the board's own swipes.
struct Swipe {
    const char* name;
    // A pointer to the member function, so that one loop or table can run any of the swipes.
    void (Grid::*apply)();
    // Whether it moves the tiles along the rows, or along the columns.
    bool alongRows;
};

const Swipe right{"swipeRight", &Grid::swipeRight, true};
const Swipe left{"swipeLeft", &Grid::swipeLeft, true};
const Swipe down{"swipeDown", &Grid::swipeDown, false};
const Swipe up{"swipeUp", &Grid::swipeUp, false};
const Swipe allSwipes[] = {up, down, left, right};

// Builds a new Grid each time, so `cells` stays as it was and can serve for the next swipe.
Cells after(const Swipe& swipe, const Cells& cells) {
    Grid grid = gridFrom(cells);
    (grid.*swipe.apply)();
    return cellsOf(grid);
}

// Boards of random density with tiles from 2 up to 4096.
class RandomBoards {
public:
    // A fixed seed gives the same boards on each run of a build, so a failure can be repeated.
    explicit RandomBoards(unsigned seed) : generator(seed) {}

    Cells next() {
        std::uniform_int_distribution<int> emptyPercent(0, 100);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> exponent(1, 12);
        // Drawn once a board, so that nearly empty and nearly full boards both turn up. A cell is
        // filled when its draw of 0 to 99 reaches the share: 0 fills all 16 cells, 30 about 70 in
        // 100, and 100 none.
        const int emptyShare = emptyPercent(generator);
        Cells cells(4, std::vector<int>(4, 0));
        for (auto& row : cells) {
            for (int& cell : row) {
                if (percent(generator) >= emptyShare) {
                    // The exponents 1 to 12 give the powers of two from 2 to 4096.
                    cell = 1 << exponent(generator);
                }
            }
        }
        return cells;
    }

private:
    std::mt19937 generator;
};

long long sumOf(const Cells& cells) {
    long long sum = 0;
    for (const auto& row : cells) {
        for (const int value : row) {
            sum += value;
        }
    }
    return sum;
}

// Whether two equal tiles stand side by side in a line that the swipe moves along.
bool equalNeighboursAlong(const Swipe& swipe, const Cells& cells) {
    // Transposing turns columns into rows, so one loop serves both axes.
    for (const auto& line : swipe.alongRows ? cells : transposed(cells)) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            // Two empty cells are equal but are no tiles. Tiles with a gap between them, as in 2 0
            // 2, are not counted, which suffices for a board just swiped, where the tiles of a
            // line stand packed together.
            if (line.at(i) != 0 && line.at(i) == line.at(i + 1)) {
                return true;
            }
        }
    }
    return false;
}

Cells mirroredLeftToRight(const Cells& cells) {
    Cells mirrored = cells;
    for (auto& row : mirrored) {
        std::reverse(row.begin(), row.end());
    }
    return mirrored;
}

Cells mirroredTopToBottom(const Cells& cells) {
    Cells mirrored = cells;
    std::reverse(mirrored.begin(), mirrored.end());
    return mirrored;
}

}  // namespace

// Merging 2 and 2 into 4 keeps the sum and leaves one tile fewer, so the sum must stay equal while
// the count may only fall.
TEST(GridProperties, SwipeKeepsTheSumOfTheTilesAndNeverAddsATile) {
    RandomBoards random(1);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        for (const Swipe& swipe : allSwipes) {
            const Cells swiped = after(swipe, board);
            ASSERT_EQ(sumOf(swiped), sumOf(board)) << swipe.name << " on\n"
                                                   << boards::toString(board);
            ASSERT_LE(tilesOn(swiped), tilesOn(board)) << swipe.name << " on\n"
                                                       << boards::toString(board);
        }
    }
}

TEST(GridProperties, SwipedBoardIsStableUnderTheSameSwipeOrMergesFurther) {
    // A second swipe the same way moves nothing unless the first one left equal neighbours
    // in a line, and then it merges them.
    RandomBoards random(5);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        for (const Swipe& swipe : allSwipes) {
            const Cells once = after(swipe, board);
            const Cells twice = after(swipe, once);
            // If a swipe left turns 2 2 4 0 into 4 4 0 0, the new pair merges on the second swipe
            // and the count must drop. Without such a pair the second swipe must change nothing.
            if (equalNeighboursAlong(swipe, once)) {
                ASSERT_LT(tilesOn(twice), tilesOn(once))
                    << boards::toString(once) << "left equal neighbours, " << swipe.name
                    << " again merged none";
            } else {
                ASSERT_EQ(twice, once) << boards::toString(once) << swipe.name << " again";
            }
        }
    }
}

namespace {

using cases::operator<<;

// A swipe is another swipe done on the board mirrored or transposed, and turned back.
struct Symmetry {
    const char* name;
    Swipe swipe;
    Swipe counterpart;
    // Applied both before and after the counterpart, so it must undo itself, as mirroring and
    // transposing do. A quarter turn would not.
    Cells (*turned)(const Cells&);
    unsigned seed;
};

}  // namespace

class GridSymmetry : public testing::TestWithParam<Symmetry> {};

// For left as right mirrored, the row 0 2 0 4 becomes 4 0 2 0, swiping right gives 0 0 4 2, and
// mirroring back gives 2 4 0 0, just what a swipe left gives.
TEST_P(GridSymmetry, SwipeIsItsCounterpartOnTheTurnedBoard) {
    const Symmetry& symmetry = GetParam();
    RandomBoards random(symmetry.seed);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        ASSERT_EQ(after(symmetry.swipe, board),
                  symmetry.turned(after(symmetry.counterpart, symmetry.turned(board))))
            << boards::toString(board);
    }
}

// Together the rows link all four swipes. They show that the swipes agree, not that any one of
// them gives a particular board.
INSTANTIATE_TEST_SUITE_P(
    TurnedBoards, GridSymmetry,
    testing::Values(Symmetry{"LeftIsRightMirrored", left, right, mirroredLeftToRight, 2},
                    Symmetry{"UpIsDownMirrored", up, down, mirroredTopToBottom, 3},
                    Symmetry{"UpIsLeftTransposed", up, left, transposed, 4},
                    Symmetry{"DownIsRightTransposed", down, right, transposed, 4}),
    cases::byName);
