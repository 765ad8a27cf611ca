/*
 * Converts boards between rows of numbers and Grid, and works out what a move should do so that
 * tests can check the program's own moves. The centre is swiped(), which reads each line through
 * cellAlong() so that one line rule serves all four directions. whyNotOneMove() and endsTheGame()
 * both start from its result, then account for the new 2. The helpers take 4 by 4 boards where
 * they use boardSize.
 */
#include "Boards.hpp"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace boards {

namespace {

constexpr int boardSize = 4;

// The cell at the position along one of the lines that run toward the side the tiles move
// to, so that the last position of a line is the cell next to that side: the lines that
// swipeLine slides and merges toward their highest index.
std::pair<int, int> cellAlong(kbdh::Direction direction, int line, int position) {
    // Position 3 turns into 0 and position 0 into 3, so for Up the last position of a line is in
    // row 0, the top.
    const int fromTheFarSide = boardSize - 1 - position;
    switch (direction) {
        case kbdh::Up:
            return {fromTheFarSide, line};
        case kbdh::Down:
            return {position, line};
        case kbdh::Left:
            return {line, fromTheFarSide};
        case kbdh::Right:
            return {line, position};
    }
    // Reached only by a value cast to Direction that is none of the four.
    throw std::invalid_argument("no side for " + toString(direction));
}

}  // namespace

Grid gridFrom(const Cells& cells) {
    Grid grid;
    for (int r = 0; r < static_cast<int>(cells.size()); ++r) {
        for (int c = 0; c < static_cast<int>(cells.at(r).size()); ++c) {
            grid.setCell(r, c, cells.at(r).at(c));
        }
    }
    return grid;
}

Cells cellsOf(const Grid& grid) {
    // Expects columns of at least four entries; at() throws on a shorter one.
    Cells cells(boardSize, std::vector<int>(boardSize));
    for (int c = 0; c < boardSize; ++c) {
        const std::vector<int> column = grid.getCol(c);
        for (int r = 0; r < boardSize; ++r) {
            cells.at(r).at(c) = column.at(r);
        }
    }
    return cells;
}

int tilesOn(const Cells& cells) {
    int tiles = 0;
    for (const auto& row : cells) {
        for (const int value : row) {
            tiles += value != 0 ? 1 : 0;
        }
    }
    return tiles;
}

int countOf(int value, const Cells& cells) {
    int count = 0;
    for (const auto& row : cells) {
        for (const int cell : row) {
            count += cell == value ? 1 : 0;
        }
    }
    return count;
}

Cells transposed(const Cells& cells) {
    // The copy gives the result its size. The board must be square, as both loops run to the
    // number of rows.
    Cells result = cells;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            result.at(c).at(r) = cells.at(r).at(c);
        }
    }
    return result;
}

Cells swiped(const Cells& cells, kbdh::Direction direction) {
    // This grid serves only to call swipeLine; the board being swiped is never put in it.
    const Grid lineRules;
    Cells result = cells;
    for (int line = 0; line < boardSize; ++line) {
        std::vector<int> entries;
        for (int position = 0; position < boardSize; ++position) {
            const auto [r, c] = cellAlong(direction, line, position);
            entries.push_back(cells.at(r).at(c));
        }
        // For Left, the row 2 0 4 0 is read from its right end as 0 4 0 2, slides to 0 0 4 2, and
        // is written back through the same mapping as 2 4 0 0.
        entries = lineRules.swipeLine(entries);
        for (int position = 0; position < boardSize; ++position) {
            const auto [r, c] = cellAlong(direction, line, position);
            result.at(r).at(c) = entries.at(position);
        }
    }
    return result;
}

std::string whyNotOneMove(const Cells& before, kbdh::Direction direction, const Cells& after) {
    if (after.size() != 4 || before.size() != 4) {
        return "no whole board to compare";
    }
    const Cells expected = swiped(before, direction);
    int emptyAfterSwipe = 0;
    int newTwos = 0;
    std::ostringstream why;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected.at(r).size(); ++c) {
            const int want = expected.at(r).at(c);
            const int got = after.at(r).at(c);
            // The cells that the swipe left empty are where a new 2 may stand. A 2 there is
            // counted rather than reported at once, since one is allowed; any other value there,
            // such as a 4, is a difference like one on a tile.
            if (want == 0) {
                ++emptyAfterSwipe;
            }
            if (want == 0 && got == 2) {
                ++newTwos;
            } else if (want != got) {
                why << "cell (" << r << ", " << c << ") is " << got << ", expected " << want
                    << "; ";
            }
        }
    }
    // Two 2s on cells that the swipe left empty give "2 new 2s where 1 belong", and none gives "0
    // new 2s where 1 belong". On a board still full after the swipe, no new 2 is expected.
    const int wantedNewTwos = emptyAfterSwipe > 0 ? 1 : 0;
    if (newTwos != wantedNewTwos) {
        why << newTwos << " new 2s where " << wantedNewTwos << " belong; ";
    }
    if (why.str().empty()) {
        return "";
    }
    return why.str() + "swiping " + toString(direction) + " from\n" + toString(before) +
           "should give, before the new 2,\n" + toString(expected) + "but gave\n" + toString(after);
}

bool endsTheGame(const Cells& cells, kbdh::Direction direction) {
    Cells after = swiped(cells, direction);
    // With 14 tiles or fewer, a cell stays empty even after the new 2, so the game goes on; with
    // 16 there is no cell for one. Exactly 15 leaves a single place for it, which is why the
    // answer does not depend on chance.
    if (tilesOn(after) != 15) {
        return false;
    }
    for (std::vector<int>& row : after) {
        for (int& cell : row) {
            // Just one cell is 0 at this point, so this puts down one 2.
            cell = cell == 0 ? 2 : cell;
        }
    }
    return gridFrom(after).isOver();
}

std::string toString(const Cells& cells) {
    std::ostringstream text;
    for (const auto& row : cells) {
        for (const int value : row) {
            text << ' ' << value;
        }
        text << '\n';
    }
    return text.str();
}

std::string toString(kbdh::Direction direction) {
    switch (direction) {
        case kbdh::Up:
            return "Up";
        case kbdh::Down:
            return "Down";
        case kbdh::Left:
            return "Left";
        case kbdh::Right:
            return "Right";
    }
    // A value outside the four still gets a readable form, such as Direction(7), which the
    // exception from cellAlong() relies on.
    return "Direction(" + std::to_string(static_cast<int>(direction)) + ")";
}

}  // namespace boards
