#pragma once

#include <optional>

#include "DisplayConnectionHold.hpp"

// The X display whose keyboard state the game reads, for the whole run. Opening it looks
// for the display before SFML does, since SFML aborts the program when it cannot open it;
// then it holds SFML's connection, so that the key queries share one. Whatever goes wrong
// with the display ends the program the one way it leaves early, with one line that says
// why and what to do.
class DisplaySession {
public:
    // Opens the display named by DISPLAY and holds SFML's connection to it, with a hint
    // on standard error where the session may hide the keys from the game's terminal. When
    // the display cannot be opened, or its server hides the keyboard from this connection
    // (an untrusted one, as ssh -X makes), ends the program with one line and status 1.
    DisplaySession();
    DisplaySession(const DisplaySession&) = delete;
    DisplaySession& operator=(const DisplaySession&) = delete;
    ~DisplaySession();

    // Once the game is over, a display that goes away ends the program with status 0 and no
    // message: no key is needed any more. (A game that cannot show its boards has already
    // ended with status 1.)
    void gameIsOver();

private:
    std::optional<kbdh::DisplayConnectionHold> hold;
};
