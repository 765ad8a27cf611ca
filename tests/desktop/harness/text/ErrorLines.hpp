#pragma once

// The lines that a program writes on standard error, as the desktop tests check them.

#include <string>
#include <vector>

// The lines of the text, each without its newline; an unfinished last line is left out.
std::vector<std::string> linesOf(const std::string& text);

// The lines of standard error that the program wrote itself, not a library it uses.
std::vector<std::string> ownLinesOf(const std::string& errorOutput);

// Fatal: checks that the text is one line, ended by its newline.
void expectOneLine(const std::string& text);
