#include "HeldConnections.hpp"

#include <X11/Xlib.h>

namespace {

// Far above any server's limit, so that a server without one cannot hold the test up.
constexpr std::size_t mostConnections = 2048;

}  // namespace

HeldConnections::HeldConnections(const std::string& display, std::size_t leftFree) {
    while (connections.size() < mostConnections) {
        Display* connection = XOpenDisplay(display.c_str());
        if (connection == nullptr) {
            break;
        }
        connections.push_back(connection);
    }
    for (std::size_t freed = 0; freed < leftFree && !connections.empty(); ++freed) {
        XCloseDisplay(connections.back());
        connections.pop_back();
    }
    // The server has seen the last ones go once another connection has made a round trip.
    if (!connections.empty()) {
        XSync(connections.front(), False);
    }
}

HeldConnections::~HeldConnections() {
    for (Display* connection : connections) {
        XCloseDisplay(connection);
    }
}
