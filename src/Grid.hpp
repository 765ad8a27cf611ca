#pragma once

#include <string>
#include <tuple>
#include <vector>

// The 4 x 4 board and every rule of the game: cell access, the random empty cell for a
// new tile, the four swipes, the end-of-game tests and the board's text rendering.
// A cell holds 0 when empty, a power of two otherwise. A line is one row read left to
// right or one column read top to bottom.
class Grid {
public:
    // Builds an empty board.
    Grid();

    // True when the cell at (row, col) holds no tile.
    bool isEmpty(int row, int col) const;

    // Stores value at (row, column). Returns false, leaving the board as it was, when the
    // coordinate lies outside the board.
    bool setCell(std::tuple<int, int> coord, int value);
    bool setCell(int row, int col, int value);

    // An empty cell picked at random with rand(), or (-1, -1) when the board is full.
    std::tuple<int, int> getRandomEmptyCellCoord() const;

    // Column col as a line, top to bottom.
    std::vector<int> getCol(int col) const;

    // Writes the first entries of line into column col, top to bottom.
    void setCol(int col, std::vector<int> line);

    // The line in reverse order.
    std::vector<int> reverseLine(std::vector<int> line) const;

    // The line with its tiles slid, in order, to the highest indices.
    std::vector<int> defragmentLine(std::vector<int> line) const;

    // The line with equal neighbours merged into the higher index of each pair.
    std::vector<int> mergeLine(std::vector<int> line) const;

    // The line after one swipe toward its highest index: slide, merge, slide.
    std::vector<int> swipeLine(std::vector<int> line) const;

    // Slide and merge every row or column toward one side. No tile is added.
    void swipeRight();
    void swipeLeft();
    void swipeUp();
    void swipeDown();

    // True when no cell is empty.
    bool isFull() const;

    // True when the board is full and no two neighbours in a row or column are equal.
    bool isOver() const;

    // The number of characters of the widest cell value in decimal; an empty cell counts
    // as its value 0.
    int maxStrLenInGrid() const;

    // The board as a text block: a leading empty line, a dashed border, one line per row
    // with bar-separated cells, the border again, and a trailing empty line.
    std::string description() const;

private:
    int size;
    std::vector<std::vector<int>> cells;
};
