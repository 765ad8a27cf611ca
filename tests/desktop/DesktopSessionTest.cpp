// The program among what surrounds it where a person starts it: redirected and closed
// standard streams, its controlling terminal, an X server that refuses it, hides the
// keyboard from it or goes away, and a Wayland session.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "CaseNames.hpp"
#include "DesktopGame.hpp"
#include "ErrorLines.hpp"
#include "HeldConnections.hpp"
#include "Processes.hpp"
#include "ProgramUnderTest.hpp"
#include "ReadmeQuotes.hpp"
#include "RequiredTests.hpp"
#include "SentSignal.hpp"
#include "TestWindow.hpp"
#include "WaitUntil.hpp"

using Stream = PtyProgram::Stream;
using namespace std::chrono_literals;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

PtyProgram::Options withStreams(Stream input, Stream output, Stream error = Stream::Pipe) {
    PtyProgram::Options options;
    options.input = input;
    options.output = output;
    options.error = error;
    return options;
}

// Checks that the game ends with status 1, without a core, and one line of its own on
// standard error that holds part.
void expectItLeftEarlySaying(PtyProgram& game, const std::string& part) {
    EXPECT_EQ(game.waitForExit(boardTimeout), 1) << game.errorOutput();
    const auto own = ownLinesOf(game.errorOutput());
    ASSERT_EQ(own.size(), 1U) << game.errorOutput();
    EXPECT_TRUE(contains(own.front(), part)) << own.front();
}

}  // namespace

TEST_F(DesktopGame, BoardsReachAPipeAsSoonAsTheyArePrinted) {
    ASSERT_NO_FATAL_FAILURE(startGame(withStreams(Stream::Terminal, Stream::Pipe)));
    for (const Arrow& arrow : {arrows::left, arrows::up, arrows::right}) {
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
    }
    game->signal(SIGTERM);
    EXPECT_EQ(game->waitForExit(boardTimeout), 128 + SIGTERM);
    EXPECT_EQ(game->output().rest(100ms), "") << "nothing was held back";
}

// Killed by a signal left at its default action, the game says nothing of its own: it
// catches no signal, not even SIGABRT while SFML opens its connection.

using cases::operator<<;

class DesktopGameSignalled : public DesktopGame, public testing::WithParamInterface<SentSignal> {};

TEST_P(DesktopGameSignalled, EndsByThatSignalWithNothingOfItsOwnOnStandardError) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    game->signal(GetParam().number);

    EXPECT_EQ(game->waitForExit(boardTimeout), 128 + GetParam().number);
    EXPECT_EQ(ownLinesOf(game->errorOutput()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopGameSignalled,
                         testing::Values(SentSignal{"Interrupt", SIGINT},
                                         SentSignal{"Terminate", SIGTERM},
                                         SentSignal{"Abort", SIGABRT}),
                         cases::byName);

TEST_F(DesktopGame, AFailedWriteToStandardOutputEndsTheGameAtOnceNamingItsCause) {
    // The banner cannot be written: nobody would see a board.
    launchGame(withStreams(Stream::Terminal, Stream::DevFull));

    expectItLeftEarlySaying(*game, "No space left on device");
}

TEST_F(DesktopGame, ClosedStandardOutputEndsTheGameAtOnceWithStatusOneAndALineSayingSo) {
    launchGame(withStreams(Stream::Closed, Stream::Closed));

    expectItLeftEarlySaying(*game, "standard output is closed");
}

// Standard error on a full disk, where even the one line cannot be written: the game must
// still end, with the status of the failure.
struct FullStandardError {
    const char* name;
    bool displaySet;
    Stream output;
};

class DesktopGameWithStandardErrorFull : public DesktopGame,
                                         public testing::WithParamInterface<FullStandardError> {};

TEST_P(DesktopGameWithStandardErrorFull, StillEndsWithStatusOne) {
    PtyProgram::Options options = withStreams(Stream::Terminal, GetParam().output);
    options.error = Stream::DevFull;
    if (GetParam().displaySet) {
        launchGame(options);
    } else {
        game.emplace(programUnderTest(), options);
    }

    // Within the time for a board: one that writes its line again and again never ends.
    EXPECT_EQ(game->waitForExit(boardTimeout), 1) << "still running";
}

INSTANTIATE_TEST_SUITE_P(Failures, DesktopGameWithStandardErrorFull,
                         testing::Values(FullStandardError{"NoDisplay", false, Stream::Terminal},
                                         FullStandardError{"ClosedOutput", true, Stream::Closed},
                                         FullStandardError{"OutputOnAFullDisk", true,
                                                           Stream::DevFull}),
                         cases::byName);

TEST_F(DesktopGame, ClosedStandardInputAndErrorAreReopenedOnDevNull) {
    ASSERT_NO_FATAL_FAILURE(
        startGame(withStreams(Stream::Closed, Stream::Terminal, Stream::Closed)));
    EXPECT_EQ(game->openFileOf(STDIN_FILENO), "/dev/null");
    EXPECT_EQ(game->openFileOf(STDERR_FILENO), "/dev/null");

    pressAndRelease(arrows::right);
    ASSERT_NO_FATAL_FAILURE(expectMove(arrows::right));
}

TEST_F(DesktopGame, LosingTheXServerEndsTheGameWithOneLineAndStatusOneAndNoTypedKeysLeft) {
    ASSERT_NO_FATAL_FAILURE(startGameWithTheTerminalInFocus());
    for (const Arrow& arrow : {arrows::down, arrows::left}) {
        pressAndRelease(arrow);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrow));
    }
    // Our own connection goes first: Xlib would end this test too when the server is gone.
    injector.reset();
    server->kill();

    EXPECT_EQ(game->waitForExit(boardTimeout), 1);
    const std::string errors = game->errorOutput();
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    EXPECT_TRUE(contains(errors, "lost the connection to the X display")) << errors;
    EXPECT_TRUE(contains(errors, server->display())) << errors;
    expectNothingTypedDuringTheGameLeftForTheShell();
}

// The tiles come from a generator seeded with the time in seconds: games started in the
// same second get the same tiles, and games started in another second other tiles.
class DesktopGamesSeededWithTheTime : public DesktopGame {
protected:
    // Fatal: starts the game and another beside it on the same display, again until both
    // have shown their first board within the same second, which is then in started; the
    // other is stopped, so that it sees no key until continued.
    void startTwoGamesInTheSameSecond() {
        PtyProgram::Options options;
        options.display = server->display();
        // Connected first: the server resets once its last client leaves, as the games of
        // an attempt that failed do, and a game of the next one that connects while it
        // resets may not start.
        keys();
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Started as a second begins, so that both have most of it to start in.
            const std::time_t before = std::time(nullptr);
            waitUntil([&] { return std::time(nullptr) != before; }, 2s, 1ms);
            started = std::time(nullptr);
            launchGame({});
            other.emplace(programUnderTest(), options);
            ASSERT_NO_FATAL_FAILURE(expectTheStart());
            ASSERT_NO_FATAL_FAILURE(expectTheStartIn(other->output(), otherBoard));
            if (std::time(nullptr) == started) {
                ASSERT_NO_FATAL_FAILURE(stop(*other));
                return;
            }
        }
        FAIL() << "no two games started within the same second";
    }

    // Fatal: stops the game, and waits until it has stopped: a signal takes effect only
    // once the game next runs, and until then it may see a key.
    static void stop(PtyProgram& game) {
        game.signal(SIGSTOP);
        ASSERT_TRUE(waitUntil([&] { return game.isStopped(); }, boardTimeout)) << "not stopped";
    }

    // Fatal: presses the arrows, and reads in the text each board that they make from
    // start; the boards, start among them.
    void play(GrowingText& shown, boards::Cells start, std::vector<boards::Cells>& boards) {
        boards = {start};
        for (const Arrow& arrow : pressed) {
            pressAndRelease(arrow);
            ASSERT_NO_FATAL_FAILURE(expectMoveIn(shown, start, arrow));
            boards.push_back(start);
        }
    }

    const std::vector<Arrow> pressed = {arrows::left, arrows::up, arrows::right, arrows::down,
                                        arrows::left};
    std::time_t started = 0;
    std::optional<PtyProgram> other;
    boards::Cells otherBoard;
};

TEST_F(DesktopGamesSeededWithTheTime,
       ShowTheSameBoardsForTheSamePressesOnlyWhenStartedInOneSecond) {
    ASSERT_NO_FATAL_FAILURE(startTwoGamesInTheSameSecond());
    std::vector<boards::Cells> first;
    ASSERT_NO_FATAL_FAILURE(play(game->output(), board, first));
    ASSERT_NO_FATAL_FAILURE(stop(*game));
    other->signal(SIGCONT);
    std::vector<boards::Cells> second;
    ASSERT_NO_FATAL_FAILURE(play(other->output(), otherBoard, second));
    EXPECT_EQ(second, first) << "two games started in the same second";

    other.reset();
    ASSERT_TRUE(waitUntil([&] { return std::time(nullptr) > started; }, 2s));
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::vector<boards::Cells> later;
    ASSERT_NO_FATAL_FAILURE(play(game->output(), board, later));
    EXPECT_NE(later, first) << "a game started a second later";
}

// Xvfb's -terminate ends the server when its last client disconnects.
class DesktopGameOnAServerThatEndsWithItsLastClient : public DesktopGame {
protected:
    DesktopGameOnAServerThatEndsWithItsLastClient() : DesktopGame({"-terminate"}) {}
};

TEST_F(DesktopGameOnAServerThatEndsWithItsLastClient, HoldsItsConnectionBeforeClosingItsFirst) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    expectNoMoreOutputWithin(500ms);
    EXPECT_TRUE(game->isRunning()) << game->errorOutput();

    pressAndRelease(arrows::up);
    ASSERT_NO_FATAL_FAILURE(expectMove(arrows::up));
}

// A server that asks for a cookie, as a display manager starts one: the one in
// serverAuthority, which is good for any display.
class DesktopGameOnAServerThatAsksForACookie : public DesktopGame {
protected:
    explicit DesktopGameOnAServerThatAsksForACookie(std::vector<std::string> moreArguments = {})
        : DesktopGameOnAServerThatAsksForACookie(authorityFile(cookieEntry()),
                                                 std::move(moreArguments)) {}
    DesktopGameOnAServerThatAsksForACookie(const std::string& serverAuthority,
                                           std::vector<std::string> moreArguments)
        : DesktopGame(argumentsAskingFor(serverAuthority, std::move(moreArguments))),
          serverAuthority(serverAuthority) {}
    ~DesktopGameOnAServerThatAsksForACookie() override { std::remove(serverAuthority.c_str()); }

    // The options of a game whose XAUTHORITY names the file.
    static PtyProgram::Options withAuthority(const std::string& file) {
        PtyProgram::Options options;
        options.environment = {{"XAUTHORITY", file}};
        return options;
    }

    static std::vector<std::string> argumentsAskingFor(const std::string& authority,
                                                       std::vector<std::string> moreArguments) {
        moreArguments.insert(moreArguments.begin(), {"-auth", authority});
        return moreArguments;
    }

    // An authority file entry that holds a cookie for any display: family, address, display
    // number, protocol name and cookie, each but the family preceded by its length.
    static std::string cookieEntry() {
        const auto counted = [](const std::string& field) {
            return std::string{'\0', static_cast<char>(field.size())} + field;
        };
        return std::string("\xff\xff") + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") +
               counted("0123456789abcdef");
    }

    static std::string authorityFile(const std::string& contents) {
        char path[] = "/tmp/tileslide-authority-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_EQ(write(fd, contents.data(), contents.size()),
                  static_cast<ssize_t>(contents.size()));
        close(fd);
        return path;
    }

    const std::string serverAuthority;
};

// Such a server refuses a client that has no cookie to give: the game's XAUTHORITY names an
// empty file.
class DesktopGameOnAServerThatRefusesIt : public DesktopGameOnAServerThatAsksForACookie {
protected:
    DesktopGameOnAServerThatRefusesIt() : gameAuthority(authorityFile("")) {}
    ~DesktopGameOnAServerThatRefusesIt() override { std::remove(gameAuthority.c_str()); }

    const std::string gameAuthority;
};

TEST_F(DesktopGameOnAServerThatRefusesIt, ExitsWithStatusOneAndOneLineNamingBothCauses) {
    launchGame(withAuthority(gameAuthority));

    EXPECT_EQ(game->waitForExit(boardTimeout), 1);
    EXPECT_EQ(game->output().rest(100ms), "") << "nothing on standard output";
    const auto own = ownLinesOf(game->errorOutput());
    ASSERT_EQ(own.size(), 1U) << game->errorOutput();
    EXPECT_TRUE(contains(own.front(), "\"" + server->display() + "\"")) << own.front();
    EXPECT_TRUE(contains(own.front(), "no X server is there")) << own.front();
    EXPECT_TRUE(contains(own.front(), "XAUTHORITY")) << own.front();
    EXPECT_FALSE(contains(own.front(), "DISPLAY is not set")) << own.front();
}

// Such a server gives a second cookie, for connections that its SECURITY extension trusts
// less, to whoever asks with the first, as ssh -X has xauth ask for one for the connections
// that it forwards. Through it, every keyboard query is answered with all keys up. The
// server does not reset, which would forget the second cookie, once xauth, its last client,
// leaves.
class DesktopGameOnAServerWithAnUntrustedCookie : public DesktopGameOnAServerThatAsksForACookie {
protected:
    DesktopGameOnAServerWithAnUntrustedCookie()
        : DesktopGameOnAServerThatAsksForACookie({"-noreset"}),
          untrustedAuthority(authorityFile("")),
          previousAuthority(valueOf("XAUTHORITY")) {}
    ~DesktopGameOnAServerWithAnUntrustedCookie() override {
        std::remove(untrustedAuthority.c_str());
    }

    void SetUp() override {
        DesktopGameOnAServerThatAsksForACookie::SetUp();
        if (!server) {
            return;
        }
        if (!processes::findOnPath("xauth")) {
            return skipOrFailWithout("xauth is not installed (Debian package xauth)");
        }
        // The test's own connections, the keyboard's among them, give the trusted cookie.
        setenv("XAUTHORITY", serverAuthority.c_str(), 1);
        const std::string generate =
            "xauth -f " + untrustedAuthority + " generate " + server->display() + " . untrusted";
        ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
    }

    void TearDown() override {
        if (previousAuthority) {
            setenv("XAUTHORITY", previousAuthority->c_str(), 1);
        } else {
            unsetenv("XAUTHORITY");
        }
    }

    static std::optional<std::string> valueOf(const char* variable) {
        const char* value = std::getenv(variable);
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }

    const std::string untrustedAuthority;
    const std::optional<std::string> previousAuthority;
};

TEST_F(DesktopGameOnAServerWithAnUntrustedCookie, PlaysThroughTheTrustedCookieAsOnAnyOther) {
    ASSERT_NO_FATAL_FAILURE(startGame(withAuthority(serverAuthority)));
    pressAndRelease(arrows::left);
    ASSERT_NO_FATAL_FAILURE(expectMove(arrows::left));
    EXPECT_EQ(game->errorOutput(), "");
}

// The launcher, which asks the game whether the display opens, passes the game's line on as
// one of its own, and opens no window on a display whose keys it would never see.
TEST_F(DesktopGameOnAServerWithAnUntrustedCookie, TheLauncherPassesTheGamesLineOnAsItsOwn) {
    launchGame(withAuthority(untrustedAuthority), {launcherUnderTest()});

    EXPECT_EQ(game->waitForExit(boardTimeout), 1) << "still running, with no key to read";
    const std::string errors = game->errorOutput();
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    const std::string named = "\"" + server->display() + "\"";
    EXPECT_EQ(errors.rfind("tileslide-xterm: the X server of the display " + named +
                               " hides the keyboard from untrusted connections",
                           0),
              0)
        << errors;
    EXPECT_TRUE(contains(errors, "ssh -Y")) << errors;
}

// In a Wayland session too, the one line is the refusal: a hint at the arrow keys would be
// beside the point.
struct UntrustedConnection {
    const char* name;
    std::optional<std::string> waylandDisplay;
};

class DesktopGameThroughAnUntrustedCookie
    : public DesktopGameOnAServerWithAnUntrustedCookie,
      public testing::WithParamInterface<UntrustedConnection> {};

TEST_P(DesktopGameThroughAnUntrustedCookie,
       ExitsWithStatusOneAndNoBoardAfterOneLineSayingTheServerHidesTheKeyboard) {
    PtyProgram::Options options = withAuthority(untrustedAuthority);
    if (GetParam().waylandDisplay) {
        options.environment.emplace_back("WAYLAND_DISPLAY", *GetParam().waylandDisplay);
    }
    launchGame(options);

    EXPECT_EQ(game->waitForExit(boardTimeout), 1) << "still running, with no key to read";
    EXPECT_EQ(game->output().rest(100ms), "") << "nothing on standard output";
    const std::string errors = game->errorOutput();
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    const std::string named = "\"" + server->display() + "\"";
    EXPECT_EQ(errors.rfind("tileslide: the X server of the display " + named + " ", 0), 0)
        << errors;
    EXPECT_TRUE(contains(errors, "ssh -X")) << errors;
    EXPECT_TRUE(contains(errors, "ssh -Y")) << errors;
    // The line the player's page quotes, for the display that ssh -X names there.
    std::string quoted = lineTheReadmeQuotes("tileslide: the X server of the display ");
    const auto nameStart = quoted.find('"');
    ASSERT_NE(nameStart, std::string::npos) << quoted;
    quoted.replace(nameStart, quoted.find('"', nameStart + 1) + 1 - nameStart, named);
    EXPECT_EQ(errors, quoted + "\n");
}

INSTANTIATE_TEST_SUITE_P(Sessions, DesktopGameThroughAnUntrustedCookie,
                         testing::Values(UntrustedConnection{"X11", std::nullopt},
                                         UntrustedConnection{"WaylandNativeTerminal",
                                                             std::string("wayland-0")}),
                         cases::byName);

// Where the game's terminal stands for it in WINDOWID.
enum class TerminalWindow {
    NotAnX11Window,
    OnTheDisplay,
    Stale,  // a number that names no window there
};

// What the game's variables say of the session it runs in.
struct SessionVariables {
    const char* name;
    std::optional<std::string> waylandDisplay;
    TerminalWindow terminal;
    bool hinted;
};

class DesktopGameWayland : public DesktopGame,
                           public testing::WithParamInterface<SessionVariables> {};

TEST_P(DesktopGameWayland, HintsOnStandardErrorOnlyWhereTheTerminalHidesTheKeysAndPlaysOn) {
    const TestWindow terminalWindow(server->display());
    PtyProgram::Options options;
    if (GetParam().waylandDisplay) {
        options.environment.emplace_back("WAYLAND_DISPLAY", *GetParam().waylandDisplay);
    }
    if (GetParam().terminal != TerminalWindow::NotAnX11Window) {
        options.environment.emplace_back("WINDOWID", GetParam().terminal == TerminalWindow::Stale
                                                         ? terminalWindow.unusedWindowId()
                                                         : terminalWindow.windowId());
    }
    ASSERT_NO_FATAL_FAILURE(startGame(options));
    pressAndRelease(arrows::down);
    ASSERT_NO_FATAL_FAILURE(expectMove(arrows::down));

    const std::string errors = game->errorOutput();
    if (!GetParam().hinted) {
        EXPECT_EQ(errors, "");
        return;
    }
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    EXPECT_TRUE(contains(errors, "Wayland")) << errors;
    // What it cannot know, the compositor's setting that passes the keys on, is named.
    EXPECT_TRUE(contains(errors, "KDE Plasma's Legacy X11 App Support")) << errors;
    EXPECT_TRUE(contains(errors, "application menu")) << errors;
    EXPECT_TRUE(contains(errors, "xterm -e tileslide")) << errors;
    EXPECT_EQ(errors, lineTheReadmeQuotes("tileslide: this terminal is not an X11 window") + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopGameWayland,
    testing::Values(SessionVariables{"WaylandNativeTerminal", std::string("wayland-0"),
                                     TerminalWindow::NotAnX11Window, true},
                    SessionVariables{"X11TerminalUnderWayland", std::string("wayland-0"),
                                     TerminalWindow::OnTheDisplay, false},
                    SessionVariables{"StaleWindowIdUnderWayland", std::string("wayland-0"),
                                     TerminalWindow::Stale, true},
                    SessionVariables{"EmptyWaylandDisplay", std::string(),
                                     TerminalWindow::NotAnX11Window, false},
                    SessionVariables{"X11", std::nullopt, TerminalWindow::NotAnX11Window, false}),
    cases::byName);

TEST_F(DesktopGame, AReaderThatLeavesEndsTheGameAtItsNextBoardWithNoTypedKeysLeft) {
    // head passes on the banner and the first board, then leaves.
    ASSERT_NO_FATAL_FAILURE(startGameWithTheTerminalInFocus(
        {}, {"bash", "-c", "\"$TILESLIDE\" | head -n 9; exit ${PIPESTATUS[0]}"}));
    ASSERT_TRUE(waitUntil([&] { return !game->processNamed("head"); }, boardTimeout))
        << "head did not leave after the first board";
    pressAndRelease(arrows::left);

    expectItLeftEarlySaying(*game, "cannot write to standard output: Broken pipe");
    expectNothingTypedDuringTheGameLeftForTheShell();
}

// A player's pause between two presses. A game that waits for room to write sees no key,
// and so cannot be waited on to see a release: the next press comes after this time.
constexpr auto pauseBetweenPresses = 10ms;

TEST_F(DesktopGame, ANonBlockingOutputThatFillsIsWaitedOnAndLosesNoBoard) {
    ASSERT_NO_FATAL_FAILURE(startGame(withStreams(Stream::Terminal, Stream::NonBlockingPipe)));
    // Pressed while nothing is read, until the boards fill the pipe's 4 KiB: while the game
    // waits for room it polls no key, and misses the presses made meanwhile. A few missed in
    // a row show that it waits; each takes half a second to be told from a late poll.
    constexpr std::size_t missesInARowThatShowAFullPipe = 3;
    std::vector<Arrow> seen;
    std::size_t missedInARow = 0;
    std::mt19937 random(5);
    for (int press = 0; press < 60 && missedInARow < missesInARowThatShowAFullPipe; ++press) {
        const Arrow& arrow = arrows::all[std::uniform_int_distribution<int>(0, 3)(random)];
        if (pressAndRelease(arrow, shortPress, KeyInjector::Patience::UntilSeenOrNotPolled) ==
            KeyInjector::Outcome::Seen) {
            seen.push_back(arrow);
            missedInARow = 0;
        } else {
            ++missedInARow;
        }
        std::this_thread::sleep_for(pauseBetweenPresses);
    }
    EXPECT_GT(seen.size(), 20U);
    EXPECT_EQ(missedInARow, missesInARowThatShowAFullPipe) << "the pipe never filled";

    // Once there is room, every press that the game saw gives its board, in order.
    for (std::size_t move = 0; move < seen.size(); ++move) {
        ASSERT_NO_FATAL_FAILURE(expectMove(seen[move])) << "move " << move;
    }
    ASSERT_NO_FATAL_FAILURE(playWholeGame(5));
    EXPECT_EQ(game->waitForExit(boardTimeout), 0);
    EXPECT_EQ(game->errorOutput(), "");
}

TEST_F(DesktopGame, ATerminalThatHangsUpEndsTheGameAtItsNextBoard) {
    PtyProgram::Options options;
    options.hangUpIgnored = true;
    ASSERT_NO_FATAL_FAILURE(startGame(options));
    game->hangUp();
    pressAndRelease(arrows::up);

    expectItLeftEarlySaying(*game, "cannot write to standard output: Input/output error");
}

// The harness's own terminal calls: a hung-up terminal refuses them, and the test that made
// one hears which call failed and why, not a wrong answer about the terminal's modes.
TEST(PtyProgramTerminal, AFailedTerminalCallFailsTheTestNamingTheCallAndErrno) {
    PtyProgram::Options options;
    options.hangUpIgnored = true;
    // Once it writes, the program holds no copy of the terminal's other end, whose close is
    // then the hang-up.
    PtyProgram program(std::vector<std::string>{"sh", "-c", "echo started; exec sleep 30"},
                       options);
    ASSERT_TRUE(program.output().expectText("started", 10s));
    ASSERT_TRUE(program.echoes());
    program.hangUp();

    const std::string hungUp = "tcgetattr on the pseudo-terminal failed (errno " +
                               std::to_string(EIO) + "): " + std::strerror(EIO);
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"echoes", [&] { program.echoes(); }},
        {"unreadTerminalInput", [&] { program.unreadTerminalInput(); }},
    };
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " went on with a hung-up terminal";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.what(), hungUp) << name;
        }
    }
}

// The harness's own options: a stream meant for another standard stream is refused, not
// taken for something else.
TEST(PtyProgramOptions, AStreamMeantForAnotherStandardStreamIsRefused) {
    const std::vector<std::pair<const char*, PtyProgram::Options>> cases{
        {"input on a pipe", withStreams(Stream::Pipe, Stream::Terminal)},
        {"output on /dev/null", withStreams(Stream::Terminal, Stream::DevNull)},
        {"error on the terminal",
         withStreams(Stream::Terminal, Stream::Terminal, Stream::Terminal)},
        {"error on a small pipe",
         withStreams(Stream::Terminal, Stream::Terminal, Stream::SmallPipe)},
    };
    for (const auto& [name, options] : cases) {
        EXPECT_THROW(PtyProgram(std::string("true"), options), std::invalid_argument) << name;
    }
}

// Arrow keys typed into the game's terminal all through a whole game, as a terminal window
// with focus receives them, however the game was started. Without a controlling terminal,
// as under setsid, the terminal is whichever standard stream leads to it. Started in the
// background of a shell, in a process group that is not the terminal's foreground, the game
// ends at game over instead of being stopped, and the terminal's input belongs to the
// program in front: the keys are left for it.
struct TypedKeysRun {
    const char* name;
    Stream input;
    bool controllingTerminal;
    // The command that starts the game; the game itself when empty.
    std::vector<std::string> launcher;
    unsigned seed;
    bool keysLeftForTheShell;
};

class DesktopGameTypedKeys : public DesktopGame,
                             public testing::WithParamInterface<TypedKeysRun> {};

TEST_P(DesktopGameTypedKeys, ReachTheShellOnlyFromAGameInTheBackground) {
    PtyProgram::Options options = withStreams(GetParam().input, Stream::Terminal);
    options.controllingTerminal = GetParam().controllingTerminal;
    ASSERT_NO_FATAL_FAILURE(startGameWithTheTerminalInFocus(options, GetParam().launcher));
    const std::string terminal = game->openFileOf(STDOUT_FILENO);
    EXPECT_EQ(terminal.rfind("/dev/pts/", 0), 0U) << terminal;
    EXPECT_EQ(game->openFileOf(STDIN_FILENO),
              GetParam().input == Stream::Terminal ? terminal : "/dev/null");
    ASSERT_NO_FATAL_FAILURE(playWholeGame(GetParam().seed));
    ASSERT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
    if (GetParam().keysLeftForTheShell) {
        EXPECT_EQ(game->unreadTerminalInput(), typedIntoTheTerminal)
            << "the keys typed were not left for the shell";
    } else {
        expectNothingTypedDuringTheGameLeftForTheShell();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, DesktopGameTypedKeys,
    testing::Values(
        TypedKeysRun{"OnItsTerminal", Stream::Terminal, true, {}, 1, false},
        TypedKeysRun{"OnItsTerminalAnotherGame", Stream::Terminal, true, {}, 2, false},
        TypedKeysRun{"InputRedirected", Stream::DevNull, true, {}, 3, false},
        TypedKeysRun{"WithoutAControllingTerminal", Stream::Terminal, false, {}, 6, false},
        TypedKeysRun{
            "WithoutAControllingTerminalInputOnDevNull", Stream::DevNull, false, {}, 6, false},
        TypedKeysRun{
            "InteractiveShellJob",
            Stream::Terminal,
            true,
            {"bash", "--norc", "--noprofile", "-i", "-c", "\"$TILESLIDE\" > /dev/tty & wait $!"},
            4,
            true},
        // timeout(1) puts itself and the game in a process group of their own.
        TypedKeysRun{"UnderTimeout",
                     Stream::Terminal,
                     true,
                     {"sh", "-c", "timeout 60 \"$TILESLIDE\"; exit $?"},
                     4,
                     true}),
    cases::byName);

// Started in the background of a shell inside a PID namespace of its own, as a sandbox
// starts a program, the game sees both its own process group and the one in front of the
// terminal as 0, since neither is in its namespace, and takes itself for the one in front
// as it discards the typed keys. There, as in a game moved to the background just after it
// looked, the terminal would stop it for touching the terminal's input from the background.
TEST_F(DesktopGame, InTheBackgroundInAPidNamespaceOfItsOwnItEndsAtGameOverAndIsNotStopped) {
    // Without root, the namespace needs a user namespace too, where the user is root.
    const std::string unshare =
        geteuid() == 0 ? "unshare --pid --fork" : "unshare --user --map-root-user --pid --fork";
    if (std::system((unshare + " true >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "this system lets no PID namespace be made: " << unshare << " fails";
    }
    // In the namespace the shell is the first process, and the game its child.
    ASSERT_NO_FATAL_FAILURE(startGame(
        {}, {"bash", "--norc", "--noprofile", "-i", "-c",
             unshare + " sh -c '\"$0\" > /dev/tty; exit \"$?\"' \"$TILESLIDE\" & wait $!"}));
    ASSERT_NO_FATAL_FAILURE(playWholeGame(4));
    EXPECT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
}

TEST_F(DesktopGame, ADisplayLostOnceTheGameIsOverLeavesItsStatusAtZero) {
    ASSERT_NO_FATAL_FAILURE(startGame(withStreams(Stream::Terminal, Stream::SmallPipe)));
    Arrow last = arrows::left;
    ASSERT_NO_FATAL_FAILURE(playUntilTheNextArrowEndsTheGame(7, last));

    // The final boards wait for room in the pipe while the server goes away.
    const std::size_t filled = game->fillOutputPipe();
    // Released once the game has seen the press, and the server killed once the game has
    // seen the release, from which on it needs no display: kill() returns once it has ended.
    keys().press(last.keysym);
    ASSERT_EQ(keys().waitUntilSeenDown(last.keysym), KeyInjector::Outcome::Seen)
        << "the game did not see " << last.keyName;
    ASSERT_TRUE(keys().releaseUntilSeenUp(last.keysym))
        << "the game did not see " << last.keyName << " released";
    injector.reset();
    server->kill();

    ASSERT_TRUE(game->output().expectText(std::string(filled, '#'), boardTimeout));
    ASSERT_NO_FATAL_FAILURE(expectMove(last));
    EXPECT_EQ(nextBoard(), board);
    EXPECT_EQ(game->waitForExit(boardTimeout), 0) << game->errorOutput();
    EXPECT_EQ(game->errorOutput(), "");
}

// Xvfb's -maxclients makes the limit of clients small enough to reach.
class DesktopGameOnAServerAtItsLimitOfClients : public DesktopGame {
protected:
    DesktopGameOnAServerAtItsLimitOfClients() : DesktopGame({"-maxclients", "64"}) {}
};

TEST_F(DesktopGameOnAServerAtItsLimitOfClients, RefusingItsSecondConnectionEndsItInOneLine) {
    // Room for the game's first connection, not for SFML's.
    const HeldConnections others(server->display(), 1);
    ASSERT_GT(others.count(), 0U);
    launchGame({});

    expectItLeftEarlySaying(
        *game, "\"" + server->display() + "\" took one connection but refused the next");
    EXPECT_EQ(game->output().rest(100ms), "") << "nothing on standard output";
    // Just before ours, SFML's own line, which says that it could not open the display.
    const auto lines = linesOf(game->errorOutput());
    ASSERT_GE(lines.size(), 2U) << game->errorOutput();
    EXPECT_NE(lines.at(lines.size() - 2).find("X11 display"), std::string::npos)
        << game->errorOutput();
}
