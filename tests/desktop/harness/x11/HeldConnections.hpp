#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct _XDisplay;

// Connections of the test's own to an X server, held to use up its clients, as other
// programs on a busy desktop would.
class HeldConnections {
public:
    // Opens connections to the display until it refuses one, then closes as many as are to
    // be left free for others.
    HeldConnections(const std::string& display, std::size_t leftFree);
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;
    ~HeldConnections();

    std::size_t count() const { return connections.size(); }

private:
    std::vector<_XDisplay*> connections;
};
