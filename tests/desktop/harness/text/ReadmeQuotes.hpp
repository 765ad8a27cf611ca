#pragma once

#include <string>

// The line that the player's page, README.md, quotes as one of the program's, beginning
// with the words given: the one line of the page that, once its indentation is left out,
// begins with them. A page with no such line, or with more than one, fails the test, and
// gives nothing.
std::string lineTheReadmeQuotes(const std::string& beginning);
