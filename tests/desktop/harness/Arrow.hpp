#pragma once

// The arrow keys as the desktop tests press them, on an X server's keyboard, on a terminal
// or on a Wayland compositor's virtual keyboard.

#include <chrono>

#include "Direction.hpp"

struct Arrow {
    unsigned long keysym;
    kbdh::Direction direction;
    // What a terminal emulator with focus sends to the program's terminal for the key.
    const char* terminalSequence;
    // The key's name, as a Wayland compositor's virtual keyboard takes it.
    const char* keyName;
};

namespace arrows {

extern const Arrow left;
extern const Arrow right;
extern const Arrow up;
extern const Arrow down;
extern const Arrow all[4];

}  // namespace arrows

// As short as a quick press by a person.
inline constexpr std::chrono::milliseconds shortPress{40};
