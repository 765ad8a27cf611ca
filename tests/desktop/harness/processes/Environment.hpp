#pragma once

#include <string>
#include <utility>
#include <vector>

// Variables, each a name and its value, that a test gives a program it starts, on top of
// those the program gets anyway: on a pseudo-terminal (PtyProgram) and in a Wayland
// session (WaylandSession) alike.
using Environment = std::vector<std::pair<std::string, std::string>>;
