#pragma once

// The parts of SFML that the game uses, named once for SFML 2.5 to 3.x. This is the one
// place that asks which version it is built against; the rest of the code uses these names.

#include <SFML/Config.hpp>
#include <SFML/Window/Cursor.hpp>
#include <SFML/Window/Keyboard.hpp>

#if SFML_VERSION_MAJOR >= 3
#include <optional>
#endif

namespace kbdh {

// Qualified by the enumeration's own name, the arrow keys are spelt alike in SFML 2, where
// the enumeration is unscoped, and in SFML 3, where it is scoped.
inline constexpr sf::Keyboard::Key leftArrowKey = sf::Keyboard::Key::Left;
inline constexpr sf::Keyboard::Key rightArrowKey = sf::Keyboard::Key::Right;
inline constexpr sf::Keyboard::Key upArrowKey = sf::Keyboard::Key::Up;
inline constexpr sf::Keyboard::Key downArrowKey = sf::Keyboard::Key::Down;

// Holds SFML's shared connection to the X display for as long as it lives, without opening
// a window. While no SFML object holds that connection, every key query opens and closes a
// connection of its own. A cursor is the lightest object that holds it.
class DisplayConnectionHold {
public:
#if SFML_VERSION_MAJOR >= 3
    // SFML 3 makes a cursor only from an image or a system cursor. Should the system one
    // fail, nothing is held and the key queries still work, each on a connection of its own.
    DisplayConnectionHold() : cursor(sf::Cursor::createFromSystem(sf::Cursor::Type::Arrow)) {}

private:
    std::optional<sf::Cursor> cursor;
#else
    DisplayConnectionHold() = default;

private:
    sf::Cursor cursor;
#endif
};

}  // namespace kbdh
