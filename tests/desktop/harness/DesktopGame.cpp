#include "DesktopGame.hpp"

#include <X11/keysym.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "BoardText.hpp"
#include "RequiredTests.hpp"

namespace arrows {

const Arrow left{XK_Left, kbdh::Left, "\x1b[D", "Left"};
const Arrow right{XK_Right, kbdh::Right, "\x1b[C", "Right"};
const Arrow up{XK_Up, kbdh::Up, "\x1b[A", "Up"};
const Arrow down{XK_Down, kbdh::Down, "\x1b[B", "Down"};
const Arrow all[4] = {left, right, up, down};

}  // namespace arrows

std::string programUnderTest() {
    const char* named = std::getenv("TILESLIDE_PROGRAM");
    return named != nullptr && *named != '\0' ? named : TILESLIDE_PROGRAM;
}

void DesktopGame::SetUp() {
    server = XvfbServer::start(serverArguments);
    if (!server) {
        if (requireAllTests()) {
            FAIL() << "TILESLIDE_REQUIRE_ALL_TESTS is ON, but " << XvfbServer::whyNotStarted();
        }
        GTEST_SKIP() << "desktop tests skipped: " << XvfbServer::whyNotStarted();
    }
}

void DesktopGame::launchGame(PtyProgram::Options options) {
    options.display = server->display();
    options.environment.emplace_back("TILESLIDE", programUnderTest());
    game.emplace(launcher.empty() ? std::vector<std::string>{programUnderTest()} : launcher,
                 options);
}

void DesktopGame::startGame(PtyProgram::Options options) {
    launchGame(options);
    ASSERT_TRUE(game->expectText(boards::bannerLine, boardTimeout)) << game->outputWithin({});
    board = nextBoard();
    ASSERT_EQ(boards::tilesOn(board), 1) << boards::toString(board);
    ASSERT_EQ(boards::gridFrom(board).maxStrLenInGrid(), 1) << "the first tile is a 2";
}

void DesktopGame::startGameWithTheTerminalInFocus(PtyProgram::Options options) {
    options.echo = false;
    startGame(options);
    terminalHasFocus = true;
}

void DesktopGame::expectNothingTypedDuringTheGameLeftForTheShell() {
    game->type("ls");
    EXPECT_EQ(game->unreadTerminalInput(), "ls");
}

boards::Cells expectBoardIn(const std::optional<std::string>& block) {
    EXPECT_TRUE(block.has_value()) << "no board within 5 s";
    const auto cells = boards::parseBlock(block.value_or(""));
    EXPECT_TRUE(cells.has_value()) << "not a board block:\n" << block.value_or("");
    return cells.value_or(boards::Cells{});
}

boards::Cells DesktopGame::nextBoard() {
    return expectBoardIn(terminalLog ? terminalLog->nextBlock(boardTimeout)
                                     : game->nextBlock(boardTimeout));
}

KeyInjector& DesktopGame::keys() {
    if (!injector) {
        injector.emplace(server->display());
    }
    return *injector;
}

void DesktopGame::pressAndRelease(const Arrow& arrow, std::chrono::milliseconds hold) {
    keys().press(arrow.keysym);
    if (terminalHasFocus) {
        game->type(arrow.terminalSequence);
    }
    std::this_thread::sleep_for(hold);
    // Held until the game has seen it, however late a loaded machine lets the game poll;
    // a game that does not poll, such as one waiting to write, never sees it.
    keys().waitUntilSeenDown(arrow.keysym);
    keys().release(arrow.keysym);
}

void DesktopGame::expectMove(const Arrow& arrow) {
    const boards::Cells after = nextBoard();
    EXPECT_EQ(boards::whyNotOneMove(board, arrow.direction, after), "");
    board = after;
}

void DesktopGame::playToGameOver(unsigned seed) {
    const Arrow last = playUntilTheNextArrowEndsTheGame(seed);
    if (!HasFailure()) {
        pressAndRelease(last);
        expectMove(last);
    }
}

void DesktopGame::playWholeGame(unsigned seed) {
    playToGameOver(seed);
    if (!HasFailure()) {
        EXPECT_EQ(nextBoard(), board) << "the final board again";
        EXPECT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
    }
}

Arrow DesktopGame::playUntilTheNextArrowEndsTheGame(unsigned seed) {
    std::mt19937 random(seed);
    for (;;) {
        const Arrow& arrow = arrows::all[std::uniform_int_distribution<int>(0, 3)(random)];
        if (boards::endsTheGame(board, arrow.direction) || HasFailure()) {
            return arrow;
        }
        pressAndRelease(arrow);
        expectMove(arrow);
    }
}

void DesktopGame::expectNoMoreOutputWithin(std::chrono::milliseconds time) {
    EXPECT_EQ(game->outputWithin(time), "");
}
