#pragma once

#include <X11/Xlib.h>

#include <string>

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

private:
    void send(unsigned long keysym, bool down);

    Display* connection;
};
