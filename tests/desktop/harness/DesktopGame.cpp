/*
 * Runs the game on a private X server, presses arrow keys there and checks each board printed
 * against the one before it. SetUp has to come first, because the game and the key injector both
 * take their display from the server. startGame fills board with the first position and expectMove
 * carries it forward, so a press that moves the tiles needs its expectMove before the next one.
 */
#include "DesktopGame.hpp"

#include <random>
#include <thread>

#include "BoardText.hpp"
#include "RequiredTests.hpp"

void DesktopGame::SetUp() {
    server = XvfbServer::start(serverArguments);
    if (!server) {
        return skipOrFailWithout(XvfbServer::whyNotStarted());
    }
}

void DesktopGame::launchGame(PtyProgram::Options options,
                             const std::vector<std::string>& launcher) {
    // options is this function's own copy, so the display and the TILESLIDE entry do not reach the
    // caller's.
    options.display = server->display();
    options.environment.emplace_back("TILESLIDE", programUnderTest());
    game.emplace(launcher.empty() ? std::vector<std::string>{programUnderTest()} : launcher,
                 options);
}

void DesktopGame::startGame(PtyProgram::Options options, const std::vector<std::string>& launcher) {
    launchGame(options, launcher);
    ASSERT_NO_FATAL_FAILURE(expectTheStartIn(game->output(), board));
}

void DesktopGame::startGameWithTheTerminalInFocus(PtyProgram::Options options,
                                                  const std::vector<std::string>& launcher) {
    options.echo = false;
    startGame(options, launcher);
    terminalHasFocus = true;
}

void DesktopGame::expectNothingTypedDuringTheGameLeftForTheShell() {
    // Arrow bytes the game had left unread would stand before these letters, as in "\x1b[Dls", and
    // fail the comparison.
    game->type("ls");
    EXPECT_EQ(game->unreadTerminalInput(), "ls");
}

GrowingText& DesktopGame::shownText() {
    return terminalLog ? terminalLog->text() : game->output();
}

boards::Cells DesktopGame::nextBoard() {
    return nextBoardIn(shownText());
}

KeyInjector& DesktopGame::keys() {
    if (!injector) {
        injector.emplace(server->display());
    }
    return *injector;
}

void DesktopGame::pressAndRelease(const Arrow& arrow, std::chrono::milliseconds hold) {
    pressAndHold(arrow, hold);
    // Held until the game has seen it, however late a loaded machine lets the game poll: a
    // game kept from running for a while looks just like one that does not poll.
    keys().waitUntilSeenDown(arrow.keysym);
    keys().release(arrow.keysym);
}

void DesktopGame::pressAndReleaseMaybeMissed(const Arrow& arrow) {
    pressAndHold(arrow, shortPress);
    // The result is dropped because a missed press is allowed here; the key is released either
    // way.
    keys().waitUntilSeenDownOrNotPolled(arrow.keysym);
    keys().release(arrow.keysym);
}

void DesktopGame::pressAndHold(const Arrow& arrow, std::chrono::milliseconds hold) {
    keys().press(arrow.keysym);
    if (terminalHasFocus) {
        game->type(arrow.terminalSequence);
    }
    std::this_thread::sleep_for(hold);
}

void DesktopGame::expectMove(const Arrow& arrow) {
    expectMoveIn(shownText(), board, arrow);
}

void DesktopGame::playToGameOver(unsigned seed) {
    Arrow last = arrows::left;
    ASSERT_NO_FATAL_FAILURE(playUntilTheNextArrowEndsTheGame(seed, last));
    pressAndRelease(last);
    ASSERT_NO_FATAL_FAILURE(expectMove(last));
}

void DesktopGame::playWholeGame(unsigned seed) {
    ASSERT_NO_FATAL_FAILURE(playToGameOver(seed));
    ASSERT_EQ(nextBoard(), board) << "the final board again";
    ASSERT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
}

void DesktopGame::playUntilTheNextArrowEndsTheGame(unsigned seed, Arrow& arrowThatEndsIt) {
    // The same seed draws the same arrows again, so a failing game can be replayed with the same
    // standard library.
    std::mt19937 random(seed);
    for (;;) {
        const Arrow& arrow = arrows::all[std::uniform_int_distribution<int>(0, 3)(random)];
        // Asked before the press, so board must already be the position on show, which expectMove
        // below sees to.
        if (boards::endsTheGame(board, arrow.direction)) {
            // Handed back through a parameter, since gtest's ASSERT macros need a function that
            // returns void.
            arrowThatEndsIt = arrow;
            return;
        }
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
    }
}

void DesktopGame::expectNoMoreOutputWithin(std::chrono::milliseconds time) {
    // Text that came earlier and was not taken counts as well, so the boards expected must have
    // been read before.
    EXPECT_EQ(game->output().rest(time), "");
}
