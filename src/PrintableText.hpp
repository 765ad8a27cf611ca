#pragma once

#include <string>

// Text that comes from outside the program, such as an environment variable or an
// argument, as it can be shown in a message: on one line, and unable to drive the terminal.

// The text with quotes and backslashes escaped, and every control character, as C writes
// them (\n, \t, \x1b): the C0 controls, DEL and the C1 controls, both as U+0080 to U+009F
// in UTF-8 and as the bytes 0x80 to 0x9f that a terminal not decoding UTF-8 takes for them.
// Every byte that is not part of well-formed UTF-8 is escaped. Well-formed letters of any
// script stay as they are, though a byte within one may still be a C1 control to such a
// terminal (“ ends in 0x9c): which kind of terminal shows the message cannot be known.
std::string printable(const std::string& text);

// The printable text between double quotes.
std::string quoted(const std::string& text);
