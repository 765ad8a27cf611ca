#pragma once

// The fixture of the desktop tests: the built program on a terminal, under a private X
// server, with arrow keys pressed and released on the server's keyboard.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arrow.hpp"
#include "Boards.hpp"
#include "FollowedFile.hpp"
#include "GrowingText.hpp"
#include "KeyInjector.hpp"
#include "ProgramUnderTest.hpp"
#include "PtyProgram.hpp"
#include "ShownBoards.hpp"
#include "XvfbServer.hpp"

class DesktopGame : public testing::Test {
protected:
    // The private X server is started with Xvfb's usual arguments and these, for a fixture
    // that needs another server.
    explicit DesktopGame(std::vector<std::string> serverArguments = {})
        : serverArguments(std::move(serverArguments)) {}

    // Starts the private X server, or skips the test when there is none (fails it in CI).
    void SetUp() override;

    // Starts the game on the private X server, expecting nothing of it yet: the game itself,
    // or the launcher, a command such as a shell line that runs "$TILESLIDE", with the game's
    // path in TILESLIDE.
    void launchGame(PtyProgram::Options options, const std::vector<std::string>& launcher = {});

    // Fatal: starts the game and reads its banner and its first board, which must hold one 2
    // and nothing else.
    void startGame(PtyProgram::Options options = {}, const std::vector<std::string>& launcher = {});

    // Starts the game on a terminal that receives the arrow keys too, as a terminal window
    // with focus does. Echo is off, so that what is typed does not stand between the boards.
    void startGameWithTheTerminalInFocus(PtyProgram::Options options = {},
                                         const std::vector<std::string>& launcher = {});

    // Checks, once the game has ended, that nothing typed while it ran is left on the
    // terminal for the shell, while what is typed after it is.
    void expectNothingTypedDuringTheGameLeftForTheShell();

    // The next board the game prints, which must be in the exact format: on its terminal, or
    // in the terminal log when there is one.
    boards::Cells nextBoard();

    // Where the boards are read: the terminal log when there is one, else the game's output.
    GrowingText& shownText();

    // The keyboard, connected only once needed, so that the game can be the server's only
    // client until then.
    KeyInjector& keys();

    // Holds the arrow for at least the given time, and until the game has seen it.
    void pressAndRelease(const Arrow& arrow, std::chrono::milliseconds hold = shortPress);

    // Holds the arrow as pressAndRelease does, but releases it once the game has not polled
    // for a while, as when it waits for room to write; such a game never sees the press.
    void pressAndReleaseMaybeMissed(const Arrow& arrow);

    // Fatal: checks that the next board is the last one moved toward the arrow plus one new 2.
    void expectMove(const Arrow& arrow);

    // Fatal: presses random arrows until the game is over, checking every move.
    void playToGameOver(unsigned seed);

    // Fatal: plays to game over, then checks that the final board comes again and that the
    // game exits with status 0.
    void playWholeGame(unsigned seed);

    // Fatal: presses random arrows, checking every move, until the arrow drawn next would
    // end the game; that arrow, not pressed, is left in arrowThatEndsIt.
    void playUntilTheNextArrowEndsTheGame(unsigned seed, Arrow& arrowThatEndsIt);

    void expectNoMoreOutputWithin(std::chrono::milliseconds time);

    // Presses the arrow, typing it too when the terminal has the focus, and waits the time.
    void pressAndHold(const Arrow& arrow, std::chrono::milliseconds hold);

    const std::vector<std::string> serverArguments;
    std::optional<XvfbServer> server;
    std::optional<KeyInjector> injector;
    std::optional<PtyProgram> game;
    // Where the boards are read when the game runs in a terminal window of its own: that
    // terminal's log. When empty, the boards are read on the game's terminal.
    std::optional<FollowedFile> terminalLog;
    boards::Cells board;
    // Whether the terminal also receives the arrow keys, as it does on a desktop.
    bool terminalHasFocus = false;
};
