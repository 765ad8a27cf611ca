#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "KeyboardQueries.hpp"

// Presses and releases keys on an X server through its XTest extension, as a keyboard
// would: every client that asks the server for the keyboard state sees them.
class KeyInjector {
public:
    // Connects to the display; throws std::runtime_error when it cannot, or when the
    // server lacks XTest.
    explicit KeyInjector(const std::string& display);
    KeyInjector(const KeyInjector&) = delete;
    KeyInjector& operator=(const KeyInjector&) = delete;
    ~KeyInjector();

    using Outcome = KeyboardQueries::Outcome;

    // How long a press waits for a client that polls the keyboard, as the game does.
    enum class Patience {
        UntilSeen,
        // Until seen, or until no client has polled for a while, as when the game waits
        // for room to write: for a press that the game may miss.
        UntilSeenOrNotPolled,
    };

    // Key symbols such as XK_Left; each call reaches the server before it returns.
    void press(unsigned long keysym);
    void release(unsigned long keysym);

    // Waits until a client that polls the keyboard has seen the key down since this call,
    // for a few seconds at most.
    Outcome waitUntilSeenDown(unsigned long keysym);

    // Releases the key, pressed already, and waits until a client that polls the keyboard
    // has been answered with it up, as a game waiting for its release is, for a few seconds
    // at most: whether one has.
    bool releaseUntilSeenUp(unsigned long keysym);

    // Presses the key, holds it for at least the given time and then as the patience says,
    // and releases it: whether a client that polls the keyboard saw it down since the press.
    Outcome pressAndRelease(unsigned long keysym, std::chrono::milliseconds hold,
                            Patience patience);

private:
    void send(unsigned long keysym, bool down);

    Display* connection;
    KeyboardQueries queries;
};
