/*
 * Runs a program on a pseudo-terminal against an X server private to the test. SetUp() starts that
 * server, launchGame() points the program's DISPLAY at it, and the start functions then read the
 * banner and first board. Arrow presses go to the server's keyboard and, while the terminal has
 * the focus, into the terminal as well. The other functions use server and game unchecked, so both
 * must have been started first.
 */
#include "DesktopGame.hpp"

#include "RequiredTests.hpp"

void DesktopGame::SetUp() {
    server = XvfbServer::start(serverArguments);
    if (!server) {
        return skipOrFailWithout(XvfbServer::whyNotStarted());
    }
}

void DesktopGame::launchGame(PtyProgram::Options options,
                             const std::vector<std::string>& launcher) {
    options.display = server->display();
    options.environment.emplace_back("TILESLIDE", programUnderTest());
    // With no launcher given, the command is the program alone.
    game.emplace(launcher.empty() ? std::vector<std::string>{programUnderTest()} : launcher,
                 options);
}

void DesktopGame::startGame(PtyProgram::Options options, const std::vector<std::string>& launcher) {
    launchGame(options, launcher);
    ASSERT_NO_FATAL_FAILURE(expectTheStart());
}

void DesktopGame::startGameWithTheTerminalInFocus(PtyProgram::Options options,
                                                  const std::vector<std::string>& launcher) {
    options.echo = false;
    launchGame(options, launcher);
    game->takeFocus();
    ASSERT_NO_FATAL_FAILURE(expectTheStart());
}

void DesktopGame::expectNothingTypedDuringTheGameLeftForTheShell() {
    // The two letters must be all that is waiting: arrow sequences left over from the game would
    // stand before them.
    game->type("ls");
    EXPECT_EQ(game->unreadTerminalInput(), "ls");
}

GrowingText& DesktopGame::shownText() {
    return game->output();
}

KeyInjector& DesktopGame::keys() {
    if (!injector) {
        injector.emplace(server->display());
    }
    return *injector;
}

void DesktopGame::pressAndRelease(const Arrow& arrow) {
    pressAndRelease(arrow, std::chrono::milliseconds::zero());
}

KeyInjector::Outcome DesktopGame::pressAndRelease(const Arrow& arrow,
                                                  std::chrono::milliseconds hold,
                                                  KeyInjector::Patience patience) {
    if (game->hasFocus()) {
        game->type(arrow.terminalSequence);
        // Noted before the key goes to the X server, so the record holds the arrow even if the
        // game never sees that press.
        typedIntoTheTerminal += arrow.terminalSequence;
    }
    // Held until the game has seen it, however late a loaded machine lets the game poll: a
    // game kept from running for a while looks just like one that does not poll.
    const auto outcome = keys().pressAndRelease(arrow.keysym, hold, patience);
    // Only NotSeen is excused, and only under UntilSeenOrNotPolled. NotSeen under UntilSeen fails
    // the test, as does an outcome other than Seen or NotSeen under either patience.
    const bool mayBeMissed = patience == KeyInjector::Patience::UntilSeenOrNotPolled &&
                             outcome == KeyInjector::Outcome::NotSeen;
    EXPECT_TRUE(outcome == KeyInjector::Outcome::Seen || mayBeMissed)
        << "the game did not see " << arrow.keyName << ": " << whyNotSeen(outcome);
    return outcome;
}

void DesktopGame::expectNoMoreOutputWithin(std::chrono::milliseconds time) {
    EXPECT_EQ(game->output().rest(time), "");
}
