#pragma once

#include <string>

// Text that comes from outside the program, such as an environment variable or an
// argument, as it can be shown in a message: on one line, and unable to drive the terminal.

// The text with control characters, quotes and backslashes escaped, as C writes them.
std::string printable(const std::string& text);

// The printable text between double quotes.
std::string quoted(const std::string& text);
