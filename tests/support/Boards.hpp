#pragma once

#include <string>
#include <vector>

#include "Direction.hpp"
#include "Grid.hpp"

// Helpers that let a test say a board as rows of numbers and read one back.
namespace boards {

// Board contents, row by row from the top, each row left to right; 0 is an empty cell.
using Cells = std::vector<std::vector<int>>;

// A board holding the given cells.
Grid gridFrom(const Cells& cells);

// The cells of a board, read through its columns.
Cells cellsOf(const Grid& grid);

// How many cells hold a tile.
int tilesOn(const Cells& cells);

// How many cells hold the value.
int countOf(int value, const Cells& cells);

// The cells with rows and columns swapped.
Cells transposed(const Cells& cells);

// The cells after the board has been swiped toward the direction, worked out line by line
// with the board's line rule, swipeLine, and none of its four swipes: a test of which swipe
// a direction selects compares with this.
Cells swiped(const Cells& cells, kbdh::Direction direction);

// Empty when `after` is `before` swiped toward the direction plus exactly one new 2 on a
// cell that the swipe left empty (no new tile when it left none); otherwise what differs.
std::string whyNotOneMove(const Cells& before, kbdh::Direction direction, const Cells& after);

// Whether the move toward the direction ends the game, whatever cell the new 2 takes: the
// swipe leaves one cell empty, and the 2 put there leaves no two neighbours equal.
bool endsTheGame(const Cells& cells, kbdh::Direction direction);

// Readable forms for failure messages.
std::string toString(const Cells& cells);
std::string toString(kbdh::Direction direction);

}  // namespace boards
