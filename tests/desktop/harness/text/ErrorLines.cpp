/*
 * Splits captured text at its newlines, and picks out or checks lines for the tests.
 */
#include "ErrorLines.hpp"

#include <gtest/gtest.h>

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The step moves start past the newline just found: "a\n\nb" gives "a" and "", and drops "b".
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start = end + 1)) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> ownLinesOf(const std::string& errorOutput) {
    std::vector<std::string> own;
    for (const std::string& line : linesOf(errorOutput)) {
        if (line.rfind("tileslide: ", 0) == 0) {
            own.push_back(line);
        }
    }
    return own;
}

void expectOneLine(const std::string& text) {
    ASSERT_FALSE(text.empty()) << "no line";
    // The first newline must also be the last character: in "a\nb\n" it is at 1, not 3.
    ASSERT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
}
