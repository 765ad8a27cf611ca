#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Boards.hpp"
#include "Grid.hpp"

using boards::Cells;
using boards::swiped;
using boards::tilesOn;
using boards::transposed;

namespace {

constexpr int boardsPerProperty = 2000;
const kbdh::Direction allDirections[] = {kbdh::Up, kbdh::Down, kbdh::Left, kbdh::Right};

// Boards of random density with tiles from 2 up to 4096.
class RandomBoards {
public:
    explicit RandomBoards(unsigned seed) : generator(seed) {}

    Cells next() {
        std::uniform_int_distribution<int> emptyPercent(0, 100);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> exponent(1, 12);
        const int emptyShare = emptyPercent(generator);
        Cells cells(4, std::vector<int>(4, 0));
        for (auto& row : cells) {
            for (int& cell : row) {
                if (percent(generator) >= emptyShare) {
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

Cells mirroredLeftToRight(Cells cells) {
    for (auto& row : cells) {
        std::reverse(row.begin(), row.end());
    }
    return cells;
}

Cells mirroredTopToBottom(Cells cells) {
    std::reverse(cells.begin(), cells.end());
    return cells;
}

}  // namespace

TEST(GridProperties, SwipeKeepsTheSumOfTheTilesAndNeverAddsATile) {
    RandomBoards random(1);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        for (const kbdh::Direction direction : allDirections) {
            const Cells after = swiped(board, direction);
            ASSERT_EQ(sumOf(after), sumOf(board)) << boards::toString(board);
            ASSERT_LE(tilesOn(after), tilesOn(board)) << boards::toString(board);
        }
    }
}

TEST(GridProperties, LeftAndRightMirrorEachOther) {
    RandomBoards random(2);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        ASSERT_EQ(swiped(board, kbdh::Left),
                  mirroredLeftToRight(swiped(mirroredLeftToRight(board), kbdh::Right)))
            << boards::toString(board);
    }
}

TEST(GridProperties, UpAndDownMirrorEachOther) {
    RandomBoards random(3);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        ASSERT_EQ(swiped(board, kbdh::Up),
                  mirroredTopToBottom(swiped(mirroredTopToBottom(board), kbdh::Down)))
            << boards::toString(board);
    }
}

TEST(GridProperties, UpAndDownAreLeftAndRightOnTheTransposedBoard) {
    RandomBoards random(4);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        ASSERT_EQ(swiped(board, kbdh::Up), transposed(swiped(transposed(board), kbdh::Left)))
            << boards::toString(board);
        ASSERT_EQ(swiped(board, kbdh::Down), transposed(swiped(transposed(board), kbdh::Right)))
            << boards::toString(board);
    }
}

TEST(GridProperties, SwipedBoardIsStableUnderTheSameSwipeOrMergesFurther) {
    // A second swipe the same way moves nothing unless the first one left equal neighbours.
    RandomBoards random(5);
    for (int n = 0; n < boardsPerProperty; ++n) {
        const Cells board = random.next();
        for (const kbdh::Direction direction : allDirections) {
            const Cells once = swiped(board, direction);
            const Cells twice = swiped(once, direction);
            if (tilesOn(twice) == tilesOn(once)) {
                ASSERT_EQ(twice, once) << boards::toString(once) << "swiped "
                                       << boards::toString(direction) << " again";
            }
        }
    }
}
