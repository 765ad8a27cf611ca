#pragma once

#include <string>

// Why the last start of a kind of server, such as XvfbServer, gave nothing: one note for
// each kind, which its whyNotStarted() gives, for a test to skip or fail with.
template <typename Server>
std::string& lastFailureOf() {
    static std::string why;
    return why;
}
