#pragma once

#include <string>

// The word quoted for a POSIX shell, whatever it holds: between single quotes, each single
// quote in it written as '\''.
std::string quotedForShell(const std::string& word);
