#pragma once

// The parts of SFML that the game uses, named once for SFML 2.5 to 3.x. This is the one
// place that asks which version it is built against; the rest of the code uses these names.

#include <SFML/Config.hpp>
#include <SFML/Window/Cursor.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <optional>

namespace kbdh {

// Qualified by the enumeration's own name, the arrow keys are spelt alike in SFML 2, where
// the enumeration is unscoped, and in SFML 3, where it is scoped.
inline constexpr sf::Keyboard::Key leftArrowKey = sf::Keyboard::Key::Left;
inline constexpr sf::Keyboard::Key rightArrowKey = sf::Keyboard::Key::Right;
inline constexpr sf::Keyboard::Key upArrowKey = sf::Keyboard::Key::Up;
inline constexpr sf::Keyboard::Key downArrowKey = sf::Keyboard::Key::Down;

// A cursor, the lightest SFML object that holds SFML's shared connection to the X display.
// SFML 3 makes a cursor only from an image or a system cursor, and that may fail: nothing
// is held then.
inline std::optional<sf::Cursor> connectionHoldingCursor() {
#if SFML_VERSION_MAJOR >= 3
    return sf::Cursor::createFromSystem(sf::Cursor::Type::Arrow);
#else
    return std::optional<sf::Cursor>(std::in_place);
#endif
}

}  // namespace kbdh
