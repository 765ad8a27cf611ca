/*
 * Opens a connection of its own to an X server and keeps one unmapped window on it, whose number
 * the tests read as text.
 */
#include "TestWindow.hpp"

#include <X11/Xlib.h>

#include <stdexcept>

TestWindow::TestWindow(const std::string& display) : connection(XOpenDisplay(display.c_str())) {
    if (connection == nullptr) {
        throw std::runtime_error("cannot open X display " + display);
    }
    window =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 100, 100, 0, 0, 0);
    // Xlib only queues the creation; other clients could not find the window until the server has
    // handled it.
    XSync(connection, False);
}

TestWindow::~TestWindow() {
    XDestroyWindow(connection, window);
    XCloseDisplay(connection);
}

std::string TestWindow::windowId() const {
    return std::to_string(window);
}

std::string TestWindow::unusedWindowId() const {
    // The server hands out numbers in this client's range one after the other.
    return std::to_string(window + 1000);
}
