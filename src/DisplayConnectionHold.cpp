/*
 * Holds SFML's connection by keeping the cursor that connectionHoldingCursor() returns.
 */
#include "DisplayConnectionHold.hpp"

#include "SfmlNames.hpp"

namespace kbdh {

DisplayConnectionHold::DisplayConnectionHold() : cursor(connectionHoldingCursor()) {}

}  // namespace kbdh
