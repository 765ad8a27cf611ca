/*
 * Looks up a line of the README by its beginning, and reports a test failure unless exactly one
 * line matches.
 */
#include "ReadmeQuotes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

std::string lineTheReadmeQuotes(const std::string& beginning) {
    std::ifstream page(TILESLIDE_README);
    if (!page) {
        ADD_FAILURE() << "cannot read " << TILESLIDE_README;
        return "";
    }
    std::vector<std::string> quoted;
    for (std::string line; std::getline(page, line);) {
        const auto text = line.find_first_not_of(' ');
        // A line that is empty or all spaces gives npos, which must be ruled out first: compare()
        // throws for a position past the end.
        if (text != std::string::npos && line.compare(text, beginning.size(), beginning) == 0) {
            quoted.push_back(line.substr(text));
        }
    }
    if (quoted.size() != 1) {
        ADD_FAILURE() << TILESLIDE_README << " has " << quoted.size()
                      << " lines that begin with: " << beginning;
        return "";
    }
    return quoted.front();
}
