#pragma once

#include <optional>
#include <string>

#include "Boards.hpp"

// Reading the program's board text blocks back into cells.
namespace boards {

// The line the program prints before its first board.
inline constexpr char bannerLine[] = "Use arrows to play !\n";

// Removes and returns the first whole text block (eight lines) at the start of text, or
// nothing while text holds less than a whole block.
std::optional<std::string> takeBlock(std::string& text);

// The cells that a block shows, or nothing when the block is not exactly the text the
// board would render for those cells.
std::optional<Cells> parseBlock(const std::string& block);

// The cells of every block in text, which must consist of whole, well-formed blocks;
// nothing otherwise.
std::optional<std::vector<Cells>> parseBlocks(std::string text);

}  // namespace boards
