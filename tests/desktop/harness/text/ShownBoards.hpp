#pragma once

// The boards that a game shows, read in the text it writes wherever a test reads it: its
// terminal, a pipe, a terminal's log or a file. X11 and Wayland tests read them alike.

#include <chrono>
#include <optional>
#include <string>

#include "Arrow.hpp"
#include "Boards.hpp"
#include "GrowingText.hpp"

// How long a board may take to come after the key that makes it.
inline constexpr std::chrono::milliseconds boardTimeout{5000};

// The board of a block waited for for boardTimeout: the block must have come and be in the
// exact format.
boards::Cells expectBoardIn(const std::optional<std::string>& block);

// The next board in the text, which must come within boardTimeout in the exact format.
boards::Cells nextBoardIn(GrowingText& text);

// Fatal: the next board in the text, which must come within boardTimeout in the exact
// format; it becomes board.
void expectNextBoardIn(GrowingText& text, boards::Cells& board);

// Fatal: the first board in the text, which must hold one 2 and nothing else; it becomes
// board.
void expectTheFirstBoardIn(GrowingText& text, boards::Cells& board);

// Fatal: the banner, which must come first within the timeout, then the first board, as
// expectTheFirstBoardIn() reads it.
void expectTheStartIn(GrowingText& text, boards::Cells& board,
                      std::chrono::milliseconds timeout = boardTimeout);

// Fatal: checks that the next board is board moved toward the arrow plus one new 2; it becomes
// board.
void expectMoveIn(GrowingText& text, boards::Cells& board, const Arrow& arrow);
