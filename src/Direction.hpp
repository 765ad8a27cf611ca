#pragma once

namespace kbdh {

// The four directions a swipe can take. The underlying type is fixed so that any int
// converts to a Direction without undefined behaviour; Game::swipe ignores the values
// outside these four.
enum Direction : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
};

}  // namespace kbdh
