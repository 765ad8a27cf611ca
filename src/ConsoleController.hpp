#pragma once

#include "Direction.hpp"
#include "Game.hpp"

// The console front end: announces the game, reads the arrow keys from the window
// system's keyboard state and plays until the board is stuck.
class ConsoleController {
public:
    ConsoleController();
    ~ConsoleController();

    // Plays one whole game, printing the board after every move; returns once it is over.
    void run();

    // Blocks until an arrow key has been pressed and released; returns its direction.
    kbdh::Direction waitArrowKeyPress();

private:
    Game game;
};
