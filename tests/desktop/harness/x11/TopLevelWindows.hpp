#pragma once

#include <chrono>
#include <optional>
#include <string>

struct _XDisplay;

// The top-level windows of the programs on an X server, read as a window manager reads
// them: the class a program names its window by, and the title it sets.
class TopLevelWindows {
public:
    struct ClassHint {
        std::string name;       // WM_CLASS's instance name, such as xterm's -name
        std::string className;  // WM_CLASS's class, such as "XTerm"
    };

    // Connects to the display; throws std::runtime_error when it cannot.
    explicit TopLevelWindows(const std::string& display);
    TopLevelWindows(const TopLevelWindows&) = delete;
    TopLevelWindows& operator=(const TopLevelWindows&) = delete;
    ~TopLevelWindows();

    // Waits for a mapped top-level window that names its class, as a program's main window
    // does; nothing if none comes in time.
    std::optional<unsigned long> waitForNamedWindow(std::chrono::milliseconds timeout);

    // Whether the window is still there and mapped.
    bool isShown(unsigned long window);

    ClassHint classOf(unsigned long window);

    // The title a window manager shows: _NET_WM_NAME, or else WM_NAME; empty for none.
    std::string titleOf(unsigned long window);

    // Gives the window the keyboard focus, as a window manager does for the window in front.
    void focus(unsigned long window);

    // Asks the window's program to close it, as a window manager does when its close button
    // is pressed; false, and nothing sent, if the window does not take such a request.
    bool askToClose(unsigned long window);

    // The window's height in pixels, its border included; 0 for a window that is gone.
    unsigned heightOf(unsigned long window);

private:
    _XDisplay* connection;
};
