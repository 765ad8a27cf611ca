#pragma once

#include <X11/Xlib.h>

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

    // Key symbols such as XK_Left; each call reaches the server before it returns.
    void press(unsigned long keysym);
    void release(unsigned long keysym);

    // Waits until a client that polls the keyboard, as the game does, has seen the key
    // down since this call; false if none has within a few seconds.
    bool waitUntilSeenDown(unsigned long keysym);

    // The same, but false as soon as no client has polled for a while, such as a game
    // waiting for room to write: for a press that the game may miss.
    bool waitUntilSeenDownOrNotPolled(unsigned long keysym);

private:
    void send(unsigned long keysym, bool down);

    Display* connection;
    KeyboardQueries queries;
};
