/*
 * Describes each arrow for the X keyboard, the board and a terminal; all holds copies, for drawing
 * one at random.
 */
#include "Arrow.hpp"

#include <X11/keysym.h>

namespace arrows {

const Arrow left{XK_Left, kbdh::Left, "\x1b[D", "Left"};
const Arrow right{XK_Right, kbdh::Right, "\x1b[C", "Right"};
const Arrow up{XK_Up, kbdh::Up, "\x1b[A", "Up"};
const Arrow down{XK_Down, kbdh::Down, "\x1b[B", "Down"};
const Arrow all[4] = {left, right, up, down};

}  // namespace arrows
