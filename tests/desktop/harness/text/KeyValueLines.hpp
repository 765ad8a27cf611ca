#pragma once

#include <string>

// The value in the first line of the file that gives the key, a line KEY=VALUE, as the
// lines of a desktop entry and the output of env are written; empty when none gives it.
std::string valueOfKeyIn(const std::string& file, const std::string& key);
