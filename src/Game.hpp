#pragma once

#include "Direction.hpp"
#include "Grid.hpp"

// One game on one board: turns a direction into a swipe, adds the new tiles, prints the
// board and tells when the game is over.
//
// Every operation is defined in Game.cpp, none inline: the console object module is
// linked against these symbols and must not carry copies of them.
class Game {
public:
    // Starts a game on an empty board.
    Game();
    ~Game();

    // Swipes the board toward the direction; a value that names no direction does nothing.
    void swipe(kbdh::Direction direction);

    // Puts a 2 on an empty cell chosen at random; does nothing when the board is full.
    void popRandomNumber();

    // Writes the board's text block to standard output.
    void coutGrid();

    // True when the board is full and no move can merge anything.
    bool isOver();

private:
    Grid grid;
};
