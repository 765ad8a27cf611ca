#pragma once

// The fixture of the desktop tests: the built program on a terminal, under a private X
// server, with arrow keys pressed and released on the server's keyboard, and the boards
// read on the game's terminal or where its output was sent.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arrow.hpp"
#include "GrowingText.hpp"
#include "KeyInjector.hpp"
#include "PlayedGame.hpp"
#include "ProgramUnderTest.hpp"
#include "PtyProgram.hpp"
#include "XvfbServer.hpp"

class DesktopGame : public PlayedGame {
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

    // Starts the game on a terminal that has the focus, and so receives the arrow keys too,
    // as a terminal window in front does. Echo is off, so that what is typed does not stand
    // between the boards.
    void startGameWithTheTerminalInFocus(PtyProgram::Options options = {},
                                         const std::vector<std::string>& launcher = {});

    // Checks, once the game has ended, that nothing typed while it ran is left on the
    // terminal for the shell, while what is typed after it is.
    void expectNothingTypedDuringTheGameLeftForTheShell();

    // The game's output, on its terminal or where it was sent.
    GrowingText& shownText() override;

    // The keyboard, connected only once needed, so that the game can be the server's only
    // client until then.
    KeyInjector& keys();

    void pressAndRelease(const Arrow& arrow) override;

    // Presses the arrow, typed too into the terminal when it has the focus, holds it for
    // at least the given time and then as the patience says, and releases it: whether the
    // game saw it. A press that the game was to see and did not is a failure, reported
    // with its reason at the press.
    KeyInjector::Outcome pressAndRelease(
        const Arrow& arrow, std::chrono::milliseconds hold,
        KeyInjector::Patience patience = KeyInjector::Patience::UntilSeen);

    void expectNoMoreOutputWithin(std::chrono::milliseconds time);

    // What the arrows pressed since the terminal took the focus typed into it.
    std::string typedIntoTheTerminal;

    const std::vector<std::string> serverArguments;
    std::optional<XvfbServer> server;
    std::optional<KeyInjector> injector;
    // The program that startGame() started: the game, or the launcher that runs it.
    std::optional<PtyProgram> game;
};
