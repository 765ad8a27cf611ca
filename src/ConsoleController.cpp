#include "ConsoleController.hpp"

#include <iostream>

#include "SfmlNames.hpp"

namespace {

struct ArrowKey {
    sf::Keyboard::Key key;
    kbdh::Direction direction;
};

// Polled in this order: when several arrows are held, the first one listed wins.
constexpr ArrowKey arrowKeys[] = {
    {kbdh::leftArrowKey, kbdh::Left},
    {kbdh::rightArrowKey, kbdh::Right},
    {kbdh::upArrowKey, kbdh::Up},
    {kbdh::downArrowKey, kbdh::Down},
};

}  // namespace

ConsoleController::ConsoleController() = default;

ConsoleController::~ConsoleController() = default;

void ConsoleController::run() {
    std::cout << "Use arrows to play !" << std::endl;
    game.popRandomNumber();
    game.coutGrid();
    while (!game.isOver()) {
        game.swipe(waitArrowKeyPress());
        // A new tile comes after every key press, whether or not the swipe moved anything.
        game.popRandomNumber();
        game.coutGrid();
    }
    game.coutGrid();
}

kbdh::Direction ConsoleController::waitArrowKeyPress() {
    // A busy poll: SFML offers no way to wait for a key without a window of our own.
    for (;;) {
        for (const ArrowKey& arrow : arrowKeys) {
            if (sf::Keyboard::isKeyPressed(arrow.key)) {
                // Waiting for the release makes one move per press, however long the hold.
                while (sf::Keyboard::isKeyPressed(arrow.key)) {
                }
                return arrow.direction;
            }
        }
    }
}
