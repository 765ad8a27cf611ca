/*
 * Turns printed boards back into cells by cutting the text into eight-line blocks and reading the
 * four middle lines of each. Reading is lenient about spaces, but parseBlock() renders the cells
 * again and demands identical text, which checks borders and padding without parsing them. A
 * failure travels upward: one bad cell rejects its row, its block and then the whole text.
 */
#include "BoardText.hpp"

#include <algorithm>
#include <sstream>

namespace boards {

namespace {

constexpr std::size_t linesInBlock = 8;
constexpr int boardSize = 4;

// " 16 " gives 16 and a cell of spaces gives 0, while "1 6" and "-2" give nothing because the
// inner space and the sign are not digits.
std::optional<int> cellValue(const std::string& cellText) {
    const auto first = cellText.find_first_not_of(' ');
    if (first == std::string::npos) {
        return 0;
    }
    const auto last = cellText.find_last_not_of(' ');
    const std::string digits = cellText.substr(first, last - first + 1);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(digits);
}

std::optional<std::vector<int>> rowValues(const std::string& line) {
    std::vector<int> row;
    std::istringstream cells(line);
    std::string cellText;
    std::getline(cells, cellText, '|');  // nothing stands before the first bar
    // The bar that closes the row adds no fifth cell, since getline() fails once nothing is left
    // after it.
    while (std::getline(cells, cellText, '|')) {
        const auto value = cellValue(cellText);
        if (!value) {
            return std::nullopt;
        }
        row.push_back(*value);
    }
    if (row.size() != boardSize) {
        return std::nullopt;
    }
    return row;
}

}  // namespace

std::optional<std::string> takeBlock(std::string& text) {
    std::size_t end = 0;
    for (std::size_t line = 0; line < linesInBlock; ++line) {
        end = text.find('\n', end);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        ++end;
    }
    std::string block = text.substr(0, end);
    text.erase(0, end);
    return block;
}

std::optional<Cells> parseBlock(const std::string& block) {
    std::istringstream lines(block);
    std::string line;
    Cells cells;
    for (int index = 0; std::getline(lines, line); ++index) {
        if (index >= 2 && index < 2 + boardSize) {
            auto row = rowValues(line);
            if (!row) {
                return std::nullopt;
            }
            cells.push_back(*row);
        }
    }
    if (cells.size() != boardSize || gridFrom(cells).description() != block) {
        return std::nullopt;
    }
    return cells;
}

std::optional<std::vector<Cells>> parseBlocks(std::string text) {
    std::vector<Cells> boards;
    while (auto block = takeBlock(text)) {
        auto cells = parseBlock(*block);
        if (!cells) {
            return std::nullopt;
        }
        boards.push_back(*cells);
    }
    // What remains is less than a whole block, so the text was cut short or had something extra at
    // its end.
    if (!text.empty()) {
        return std::nullopt;
    }
    return boards;
}

}  // namespace boards
