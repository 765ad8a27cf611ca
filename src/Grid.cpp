/*
 * Keeps the board and applies the rules of sliding, merging and ending. All four swipes share
 * swipeLine, which works toward the highest index: right and down use it directly, while left and
 * up reverse the line before and after. Rows are replaced in place; columns are copied out with
 * getCol and back with setCol. The line helpers work on copies and leave the board alone.
 */
#include "Grid.hpp"

#include <cstdlib>
#include <sstream>

Grid::Grid() : size(4), cells(4) {
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            cells.at(r).push_back(0);
        }
    }
}

bool Grid::isEmpty(int row, int col) const {
    return cells.at(row).at(col) == 0;
}

// Only the coordinate is checked: a tile already in the cell is overwritten.
bool Grid::setCell(std::tuple<int, int> coord, int value) {
    const auto [row, col] = coord;
    if (row < 0 || row >= size || col < 0 || col >= size) {
        return false;
    }
    cells.at(row).at(col) = value;
    return true;
}

bool Grid::setCell(int row, int col, int value) {
    return setCell(std::make_tuple(row, col), value);
}

std::tuple<int, int> Grid::getRandomEmptyCellCoord() const {
    std::vector<std::tuple<int, int>> emptyCells;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (isEmpty(r, c)) {
                emptyCells.emplace_back(r, c);
            }
        }
    }
    if (emptyCells.empty()) {
        return std::make_tuple(-1, -1);
    }
    // The early return above keeps the divisor from being 0. With 3 empty cells and a rand() of 7,
    // the index is 7 % 3 = 1.
    const auto index = static_cast<unsigned>(std::rand()) % emptyCells.size();
    return emptyCells.at(index);
}

std::vector<int> Grid::getCol(int col) const {
    std::vector<int> line;
    for (int r = 0; r < size; ++r) {
        line.push_back(cells.at(r).at(col));
    }
    return line;
}

void Grid::setCol(int col, std::vector<int> line) {
    for (int r = 0; r < size; ++r) {
        // at throws when the line is shorter than the board; further entries are ignored.
        cells.at(r).at(col) = line.at(r);
    }
}

std::vector<int> Grid::reverseLine(std::vector<int> line) const {
    std::vector<int> reversed;
    for (int i = size - 1; i >= 0; --i) {
        reversed.push_back(line.at(i));
    }
    return reversed;
}

std::vector<int> Grid::defragmentLine(std::vector<int> line) const {
    // A tile moved forward is looked at again at its new place in the same pass, and
    // size - 1 passes let a tile at index 0 reach the far end behind any other tiles.
    for (int pass = 0; pass < size - 1; ++pass) {
        // For [2, 4, 8, 0] the passes give [2, 4, 0, 8], [2, 0, 4, 8] and [0, 2, 4, 8], so all
        // three are needed.
        for (int i = 0; i < size - 1; ++i) {
            if (line.at(i) != 0 && line.at(i + 1) == 0) {
                line.at(i + 1) = line.at(i);
                line.at(i) = 0;
            }
        }
    }
    return line;
}

// Expects a line already slid, since tiles with a gap between them are not compared as neighbours.
// Two empty cells also count as equal, which is harmless: they stay 0, and in a slid line they lie
// before the tiles.
std::vector<int> Grid::mergeLine(std::vector<int> line) const {
    int i = 0;
    while (i < size - 1) {
        if (line.at(i) == line.at(i + 1)) {
            line.at(i + 1) = 2 * line.at(i);
            line.at(i) = 0;
            // Skip the new tile so that it cannot merge again in this swipe.
            i += 2;
        } else {
            i += 1;
        }
    }
    return line;
}

std::vector<int> Grid::swipeLine(std::vector<int> line) const {
    line = defragmentLine(line);
    line = mergeLine(line);
    // Merging leaves gaps, which the second slide closes: [2, 2, 2, 2] becomes [0, 4, 0, 4], then
    // [0, 0, 4, 4].
    return defragmentLine(line);
}

void Grid::swipeRight() {
    for (int r = 0; r < size; ++r) {
        cells.at(r) = swipeLine(cells.at(r));
    }
}

void Grid::swipeLeft() {
    for (int r = 0; r < size; ++r) {
        // For [2, 2, 0, 0], the reversed line [0, 0, 2, 2] swipes to [0, 0, 0, 4], and reversing
        // again gives [4, 0, 0, 0].
        cells.at(r) = reverseLine(swipeLine(reverseLine(cells.at(r))));
    }
}

void Grid::swipeDown() {
    for (int c = 0; c < size; ++c) {
        setCol(c, swipeLine(getCol(c)));
    }
}

void Grid::swipeUp() {
    for (int c = 0; c < size; ++c) {
        // A column's index 0 is its top, so up needs the same double reversal as left.
        setCol(c, reverseLine(swipeLine(reverseLine(getCol(c)))));
    }
}

bool Grid::isFull() const {
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (isEmpty(r, c)) {
                return false;
            }
        }
    }
    return true;
}

bool Grid::isOver() const {
    // This comes first because an empty cell always leaves room to go on, and because two empty
    // cells would otherwise compare as equal tiles below.
    if (!isFull()) {
        return false;
    }
    for (int r = 0; r < size; ++r) {
        // Stops one short of the last column, as each cell is compared with its right neighbour.
        for (int c = 0; c < size - 1; ++c) {
            if (cells.at(r).at(c) == cells.at(r).at(c + 1)) {
                return false;
            }
        }
    }
    for (int c = 0; c < size; ++c) {
        const std::vector<int> column = getCol(c);
        for (int k = 0; k < size - 1; ++k) {
            if (column.at(k) == column.at(k + 1)) {
                return false;
            }
        }
    }
    return true;
}

int Grid::maxStrLenInGrid() const {
    int width = 0;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            // An empty cell is measured as "0", so the width is at least 1 even on an empty board.
            const int length = static_cast<int>(std::to_string(cells.at(r).at(c)).length());
            if (length > width) {
                width = length;
            }
        }
    }
    return width;
}

std::string Grid::description() const {
    // One width serves the whole board and keeps the bars aligned. If the widest value is 128, the
    // width is 3 and the border has (3 + 2) * 4 + 1 = 21 dashes.
    const int width = maxStrLenInGrid();
    // Each cell takes "| " plus width characters, and one bar closes the row.
    const std::string border(static_cast<std::size_t>((width + 2) * size + 1), '-');
    std::stringstream text;
    text << '\n' << border << '\n';
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const int value = cells.at(r).at(c);
            const int length = static_cast<int>(std::to_string(value).length());
            text << "| ";
            // The single space takes the place of the "0" that length counted, so the padding
            // below fits both cases.
            if (value == 0) {
                text << ' ';
            } else {
                text << value;
            }
            text << std::string(static_cast<std::size_t>(width - length), ' ');
        }
        text << "|\n";
    }
    text << border << '\n' << '\n';
    return text.str();
}
