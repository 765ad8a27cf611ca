/*
 * Wraps a word in single quotes: it's becomes 'it'\''s'.
 */
#include "ShellWords.hpp"

std::string quotedForShell(const std::string& word) {
    std::string quoted = "'";
    for (const char ch : word) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}
