/*
 * Passes each operation on to the grid and holds no other state. A swipe adds no tile and prints
 * nothing, so the caller makes a turn by calling swipe, popRandomNumber and coutGrid in that
 * order, until isOver.
 */
#include "Game.hpp"

#include <iostream>

namespace {

constexpr int newTileValue = 2;

}  // namespace

Game::Game() = default;

Game::~Game() = default;

void Game::swipe(kbdh::Direction direction) {
    switch (direction) {
        case kbdh::Up:
            grid.swipeUp();
            break;
        case kbdh::Down:
            grid.swipeDown();
            break;
        case kbdh::Left:
            grid.swipeLeft();
            break;
        case kbdh::Right:
            grid.swipeRight();
            break;
    }
}

void Game::popRandomNumber() {
    // On a full board the coordinate is (-1, -1), which setCell refuses.
    grid.setCell(grid.getRandomEmptyCellCoord(), newTileValue);
}

void Game::coutGrid() {
    std::cout << grid.description();
}

bool Game::isOver() {
    return grid.isOver();
}
