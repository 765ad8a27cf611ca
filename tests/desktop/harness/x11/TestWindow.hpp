#pragma once

#include <string>

struct _XDisplay;

// A window of the test's own on an X server, never mapped, as an X11 terminal's window
// stands for the terminal in WINDOWID.
class TestWindow {
public:
    // Connects to the display and makes the window; throws std::runtime_error when it
    // cannot connect.
    explicit TestWindow(const std::string& display);
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow();

    // The window's number as X11 terminals write it in WINDOWID.
    std::string windowId() const;

    // A number that names no window on the server, as a stale WINDOWID does.
    std::string unusedWindowId() const;

private:
    _XDisplay* connection;
    unsigned long window;
};
