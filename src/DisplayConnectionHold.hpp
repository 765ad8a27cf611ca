#pragma once

#include <SFML/Window/Cursor.hpp>
#include <optional>

namespace kbdh {

// Holds SFML's shared connection to the X display for as long as it lives, without opening
// a window. While no SFML object holds that connection, every key query opens and closes a
// connection of its own.
class DisplayConnectionHold {
public:
    // Holds the connection. Should SFML make no cursor to hold it with, nothing is held,
    // and the key queries still work, each on a connection of its own.
    DisplayConnectionHold();

private:
    std::optional<sf::Cursor> cursor;
};

}  // namespace kbdh
