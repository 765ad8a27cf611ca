#pragma once

#include <string>

// Text that comes from outside the program, such as an environment variable or an
// argument, as it can be shown in a message: on one line, unable to drive the terminal, and
// read as it is.

// The text with these escaped, so that it shows as it is:
// - quotes and backslashes;
// - every control character, as C writes them (\n, \t, \x1b). These are the C0 controls,
//   DEL and the C1 controls. A C1 control is escaped as U+0080 to U+009F in UTF-8, and
//   also as the bytes 0x80 to 0x9f, which a terminal that does not decode UTF-8 takes for
//   them;
// - the letters that turn the direction of text or show as nothing, a byte at a time:
//   U+061C, U+200B to U+200F, U+2028 to U+202E, U+2060 to U+2064, U+2066 to U+2069 and
//   U+FEFF;
// - every byte that is not part of well-formed UTF-8.
// Other letters of any script stay as they are. A byte within one may still be a C1
// control to a terminal that does not decode UTF-8 (“ ends in 0x9c), and which kind of
// terminal shows the message cannot be known.
std::string printable(const std::string& text);

// The printable text between double quotes. One that would show more than 80 bytes is cut
// after a whole letter or escape, and its length is said after the closing quote:
// "aaa"... (120000 bytes in all).
std::string quoted(const std::string& text);
