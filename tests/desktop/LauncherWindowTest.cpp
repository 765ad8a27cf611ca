// The launcher tileslide-xterm as the application menu starts it: the game in an xterm
// window of its own on a private X server, what that window shows read from xterm's log of
// its terminal. Where it opens no window, a frozen server, a temporary folder it cannot
// make, a server that keeps the keyboard from the game, it says why in one line of its own.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "BoardText.hpp"
#include "CaseNames.hpp"
#include "DesktopGame.hpp"
#include "ErrorLines.hpp"
#include "FollowedFile.hpp"
#include "KeyValueLines.hpp"
#include "Processes.hpp"
#include "RequiredTests.hpp"
#include "ScratchFolder.hpp"
#include "SentSignal.hpp"
#include "ShellWords.hpp"
#include "TopLevelWindows.hpp"
#include "WaitUntil.hpp"
#include "XtermLog.hpp"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// xterm starts what runs in it before it maps its window, which on a fresh system under
// load, with the font cache still to be made, took over ten seconds.
constexpr auto windowTimeout = 60s;

const std::string leaveLine = "Close this window to leave.";
const std::string gameOverLine = "Game over. " + leaveLine;
// What a tileslide on PATH that is not the game says, as an older one installed elsewhere.
const std::string otherTileslideLine = "the tileslide on PATH";

void writeProgram(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The game that xterm runs in its window: the process named tileslide whose parent, the
// shell in the window's terminal, xterm started. That terminal is a session of its own.
std::optional<pid_t> gameRunBy(pid_t xterm) {
    for (const pid_t pid : processes::allProcesses()) {
        const auto game = processes::stateOf(pid);
        if (!game || game->command != "tileslide") {
            continue;
        }
        const auto shell = processes::stateOf(game->parent);
        if (shell && shell->parent == xterm) {
            return pid;
        }
    }
    return std::nullopt;
}

// Whether the process has ended: it is gone, or a zombie that its parent has yet to reap.
bool hasEnded(pid_t pid) {
    const auto process = processes::stateOf(pid);
    return !process || process->state == 'Z';
}

}  // namespace

class LauncherWindow : public DesktopGame {
protected:
    explicit LauncherWindow(std::vector<std::string> serverArguments = {})
        : DesktopGame(std::move(serverArguments)) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesktopGame::SetUp());
        if (IsSkipped()) {
            return;
        }
        const auto xterm = processes::findOnPath("xterm");
        if (!xterm) {
            return skipOrFailWithout("xterm is not installed (Debian package xterm)");
        }
        scratch.emplace("tileslide-launcher");
        folder = scratch->path.string();
        // The xterm that the launcher finds first on PATH logs everything its terminal
        // shows.
        xtermLog.emplace(folder, "xterm.log");
        log = xtermLog->path();
        writeProgram(folder + "/bin/xterm", xtermLog->scriptRunning(*xterm));
    }

    // What the window shows, read in the log of its xterm.
    GrowingText& shownText() override { return terminalLog->text(); }

    void TearDown() override {
        game.reset();
        scratch.reset();
    }

    // Starts the launcher, the one under test unless another is given, and waits for its
    // window, which is then given the focus, as the window in front has it: the terminal
    // gets the keys pressed, as well as the game.
    void openTheWindow(const std::string& launcher = launcherUnderTest(),
                       const PtyProgram::Options& options = {}) {
        startTheLauncher({launcher}, options);
        ASSERT_NO_FATAL_FAILURE(waitForTheWindow());
    }

    // Starts the command that runs the launcher, such as a shell, with xterm's log read.
    void startTheLauncher(const std::vector<std::string>& command,
                          PtyProgram::Options options = {}) {
        options.environment.emplace_back("PATH", folder + "/bin:" + processes::searchPath());
        launchGame(options, command);
        terminalLog.emplace(log);
    }

    // Fatal: waits for the launcher's window, and gives it the focus.
    void waitForTheWindow() {
        windows.emplace(server->display());
        const auto shown = windows->waitForNamedWindow(windowTimeout);
        ASSERT_TRUE(shown.has_value()) << "no window came: " << game->errorOutput();
        window = *shown;
        windows->focus(window);
    }

    void startTheGameInTheWindow() {
        ASSERT_NO_FATAL_FAILURE(openTheWindow());
        ASSERT_NO_FATAL_FAILURE(expectTheStart());
    }

    // Waits for the window's title to say that the game is over.
    void expectTheTitleToSayTheGameIsOver() {
        std::string title;
        EXPECT_TRUE(waitUntil(
            [&] {
                title = windows->titleOf(window);
                return title.find("game over") != std::string::npos;
            },
            boardTimeout))
            << "the title: " << title;
    }

    // Asks the window to close, as its close button does, and checks that it goes, and
    // xterm with it, on that one request.
    void expectOneCloseToShutTheWindow() {
        ASSERT_TRUE(windows->askToClose(window)) << "the window takes no close request";
        ASSERT_TRUE(waitUntil([&] { return !windows->isShown(window); }, windowTimeout))
            << "the window is still there, titled \"" << windows->titleOf(window)
            << "\", after it showed:\n"
            << contentsOf(log);
        EXPECT_NE(game->waitForExit(windowTimeout), std::nullopt) << "xterm is still running";
    }

    void installAnotherTileslideOnPath() {
        writeProgram(folder + "/bin/tileslide", "#!/bin/sh\necho '" + otherTileslideLine + "'\n");
    }

    // Waits for the launcher to end, and checks that it ended with status 1 after one line
    // of its own on standard error, which it returns, leaving nothing in its session.
    std::string expectOneLineOfItsOwn() {
        EXPECT_EQ(game->waitForExit(windowTimeout), 1);
        const std::string message = game->errorOutput();
        EXPECT_EQ(message.rfind("tileslide-xterm: ", 0), 0U) << message;
        EXPECT_NO_FATAL_FAILURE(expectOneLine(message));
        expectNothingLeftIn(game->pid());
        return message;
    }

    // Checks, once the launcher has ended leaving nothing behind, that it opened no window.
    void expectNoWindow() {
        EXPECT_FALSE(TopLevelWindows(server->display()).waitForNamedWindow(0ms).has_value());
    }

    // Checks that no process is left in the session, as the launcher's own or its probe's.
    static void expectNothingLeftIn(pid_t session) {
        for (const pid_t left : processes::inSession(session)) {
            ADD_FAILURE() << "left in session " << session << ": " << left << " "
                          << processes::stateOf(left).value_or(processes::ProcessState{}).command;
        }
    }

    // Checks that the window is still open a second later: a window that closes by itself
    // goes as soon as what runs in it has ended.
    void expectTheWindowToStayOpen() {
        EXPECT_EQ(game->waitForExit(1s), std::nullopt) << "the window closed by itself";
        EXPECT_TRUE(windows->isShown(window));
    }

    std::optional<ScratchFolder> scratch;
    std::string folder;
    std::optional<XtermLog> xtermLog;
    std::string log;
    std::optional<FollowedFile> terminalLog;
    std::optional<TopLevelWindows> windows;
    unsigned long window = 0;
};

TEST_F(LauncherWindow, AWholeGameShowsNoKeyTypedAndEndsSayingSoInAWindowThatStaysOpenUntilClosed) {
    ASSERT_NO_FATAL_FAILURE(startTheGameInTheWindow());
    ASSERT_NO_FATAL_FAILURE(playToGameOver(5));
    EXPECT_EQ(nextBoard(), board) << "the final board again";
    EXPECT_TRUE(shownText().expectText(gameOverLine + "\n", boardTimeout))
        << "after the final boards:\n"
        << shownText().rest();
    expectTheTitleToSayTheGameIsOver();
    expectTheWindowToStayOpen();

    // The arrow keys as a terminal echoes them, in caret notation or as they were sent.
    const std::string shown = contentsOf(log);
    for (const std::string echoed : {"^[", "\x1b[", "\x1bO"}) {
        EXPECT_EQ(shown.find(echoed), std::string::npos)
            << "a key typed is shown at " << shown.find(echoed) << ":\n"
            << shown;
    }
    expectOneCloseToShutTheWindow();
}

TEST_F(LauncherWindow, OneCloseMidGameEndsTheGameAndShutsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(startTheGameInTheWindow());
    const auto xterm = game->processNamed("xterm");
    ASSERT_TRUE(xterm.has_value()) << "no xterm running";
    const auto played = gameRunBy(*xterm);
    ASSERT_TRUE(played.has_value()) << "no game running in the window";
    expectOneCloseToShutTheWindow();
    EXPECT_TRUE(waitUntil([&] { return hasEnded(*played); }, windowTimeout))
        << "the game still runs after its window closed";
}

using cases::operator<<;

class LauncherWindowSignalled : public LauncherWindow,
                                public testing::WithParamInterface<SentSignal> {};

TEST_P(LauncherWindowSignalled, ClosesItsWindowAndEndsTheGameLeavingNoTemporaryFile) {
    const fs::path temporary = fs::path(folder) / "temporary";
    fs::create_directories(temporary);
    PtyProgram::Options options;
    options.environment.emplace_back("TMPDIR", temporary.string());
    ASSERT_NO_FATAL_FAILURE(openTheWindow(launcherUnderTest(), options));
    ASSERT_NO_FATAL_FAILURE(expectTheStart());
    const auto xterm = game->processNamed("xterm");
    ASSERT_TRUE(xterm.has_value()) << "no xterm running";
    const auto played = gameRunBy(*xterm);
    ASSERT_TRUE(played.has_value()) << "no game running in the window";

    game->signal(GetParam().number);
    ASSERT_NE(game->waitForExit(windowTimeout), std::nullopt) << "the launcher still runs";
    EXPECT_TRUE(hasEnded(*xterm)) << "the launcher ended before xterm";
    ASSERT_TRUE(waitUntil([&] { return !windows->isShown(window); }, windowTimeout))
        << "the window is still there";
    EXPECT_TRUE(waitUntil([&] { return hasEnded(*played); }, windowTimeout))
        << "the game still runs";
    for (const auto& entry : fs::directory_iterator(temporary)) {
        ADD_FAILURE() << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherWindowSignalled,
                         testing::Values(SentSignal{"Terminate", SIGTERM},
                                         SentSignal{"HangUp", SIGHUP},
                                         SentSignal{"Interrupt", SIGINT}),
                         cases::byName);

TEST_F(LauncherWindow, SignalledEndsWithXtermsStatusOnceXtermsLastMessageIsWritten) {
    // An xterm whose last line comes as a TERM ends it with a status of its own. It makes a
    // file once it is ready for the TERM.
    const std::string lastLine = "the xterm on PATH ends on a TERM";
    const std::string ready = folder + "/xterm ready";
    writeProgram(folder + "/bin/xterm", "#!/bin/sh\ntrap 'echo \"" + lastLine +
                                            "\" >&2; exit 9' TERM\n: >" + quotedForShell(ready) +
                                            "\nwhile :; do sleep 1; done\n");
    startTheLauncher({launcherUnderTest()});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(ready); }, windowTimeout)) << game->errorOutput();

    game->signal(SIGTERM);
    EXPECT_EQ(game->waitForExit(windowTimeout), 9);
    EXPECT_NE(game->errorOutput().find(lastLine + "\n"), std::string::npos) << game->errorOutput();
}

TEST_F(LauncherWindow, NamesItsWindowByTheMenuEntrysStartupWMClass) {
    ASSERT_NO_FATAL_FAILURE(openTheWindow());
    const std::string expected = valueOfKeyIn(TILESLIDE_DESKTOP_ENTRY, "StartupWMClass");
    ASSERT_FALSE(expected.empty()) << "no StartupWMClass in " TILESLIDE_DESKTOP_ENTRY;
    const auto hint = windows->classOf(window);
    EXPECT_TRUE(hint.name == expected || hint.className == expected)
        << "WM_CLASS is \"" << hint.name << "\", \"" << hint.className
        << "\"; the menu entry expects " << expected;
}

struct InterruptKey {
    const char* name;
    unsigned long keysym;  // typed with Control held
};

class LauncherWindowInterrupted : public LauncherWindow,
                                  public testing::WithParamInterface<InterruptKey> {};

TEST_P(LauncherWindowInterrupted, EndsTheGameAndTheWindowSaysHowToLeaveUntilClosed) {
    ASSERT_NO_FATAL_FAILURE(startTheGameInTheWindow());
    keys().press(XK_Control_L);
    keys().press(GetParam().keysym);
    keys().release(GetParam().keysym);
    keys().release(XK_Control_L);

    EXPECT_TRUE(shownText().expectText(leaveLine + "\n", boardTimeout)) << shownText().rest();
    expectTheTitleToSayTheGameIsOver();
    expectTheWindowToStayOpen();
    expectOneCloseToShutTheWindow();
}

TEST_F(LauncherWindow, TypedAtAPromptLeavesTheKeysTypedAheadThereForTheShell) {
    // The shell reads its command line and runs the launcher; what is typed after that line
    // waits on the terminal for the shell's next prompt.
    startTheLauncher({"sh", "-c", "read -r line && exec \"$0\"", launcherUnderTest()});
    game->type("tileslide-xterm\nls");
    ASSERT_NO_FATAL_FAILURE(waitForTheWindow());
    EXPECT_EQ(game->unreadTerminalInput(), "ls");
}

TEST_F(LauncherWindow, CtrlBackslashLeavesNoCoreFileInTheFolderTheGameRunsIn) {
    // Started where core files are allowed, as a session may allow them, in a folder of its
    // own. Where the kernel sends cores elsewhere than a file, the game's own limit is what
    // would keep one from being made.
    const fs::path runIn = fs::path(folder) / "where it runs";
    fs::create_directories(runIn);
    PtyProgram::Options options;
    options.coreFilesAllowed = true;
    startTheLauncher({"sh", "-c", "cd \"$0\" && exec \"$1\"", runIn.string(), launcherUnderTest()},
                     options);
    ASSERT_NO_FATAL_FAILURE(waitForTheWindow());
    ASSERT_NO_FATAL_FAILURE(expectTheStart());
    const auto xterm = game->processNamed("xterm");
    ASSERT_TRUE(xterm.has_value()) << "no xterm running";
    ASSERT_NE(processes::coreFileLimitOf(*xterm), "0") << "core files are not allowed here";
    const auto played = gameRunBy(*xterm);
    ASSERT_TRUE(played.has_value()) << "no game running in the window";
    EXPECT_EQ(processes::coreFileLimitOf(*played), "0");

    keys().press(XK_Control_L);
    keys().press(XK_backslash);
    keys().release(XK_backslash);
    keys().release(XK_Control_L);
    ASSERT_TRUE(shownText().expectText(leaveLine + "\n", boardTimeout)) << shownText().rest();
    for (const auto& entry : fs::directory_iterator(runIn)) {
        EXPECT_NE(entry.path().filename().string().rfind("core", 0), 0U) << entry.path();
    }
}

TEST_F(LauncherWindow, XtermsOwnMessagesReachStandardErrorWithNoControlCharacterInThem) {
    // A resource whose value holds an escape sequence that sets a window's title: xterm's
    // toolkit warns that it names no colour, and quotes it.
    const std::string resources = folder + "/resources";
    std::ofstream(resources) << "tileslide*foreground: \x1b]2;pwned\x07\n";
    PtyProgram::Options options;
    options.environment.emplace_back("XENVIRONMENT", resources);
    ASSERT_NO_FATAL_FAILURE(openTheWindow(launcherUnderTest(), options));
    expectOneCloseToShutTheWindow();

    const std::string errors = game->errorOutput();
    EXPECT_NE(errors.find("?]2;pwned?"), std::string::npos) << errors;
    EXPECT_EQ(errors.find_first_of("\x1b\x07"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Keys, LauncherWindowInterrupted,
                         testing::Values(InterruptKey{"CtrlC", XK_c},
                                         InterruptKey{"CtrlBackslash", XK_backslash}),
                         cases::byName);

// Where the launcher is started from, the game beside it or not, with another tileslide on
// PATH.
struct LauncherPlace {
    const char* name;
    bool throughASymlink;  // else a copy with no game beside it
    std::string firstShown;
};

class LauncherWindowPlaced : public LauncherWindow,
                             public testing::WithParamInterface<LauncherPlace> {};

TEST_P(LauncherWindowPlaced, RunsTheGameBesideItsRealFileOrElseTheOneOnPath) {
    installAnotherTileslideOnPath();
    const fs::path elsewhere = fs::path(folder) / "menu's launchers";
    fs::create_directories(elsewhere);
    const fs::path placed = elsewhere / "tileslide-xterm";
    if (GetParam().throughASymlink) {
        fs::create_symlink(launcherUnderTest(), placed);
    } else {
        fs::copy_file(launcherUnderTest(), placed);
    }
    ASSERT_NO_FATAL_FAILURE(openTheWindow(placed.string()));
    EXPECT_TRUE(shownText().expectText(GetParam().firstShown, boardTimeout)) << shownText().rest();
}

INSTANTIATE_TEST_SUITE_P(Places, LauncherWindowPlaced,
                         testing::Values(LauncherPlace{"ThroughASymlink", true, boards::bannerLine},
                                         LauncherPlace{
                                             "WithNoGameBesideIt", false,
                                             otherTileslideLine + "\n" + gameOverLine + "\n"}),
                         cases::byName);

// A laptop's screen, 768 pixels tall at 96 dpi, the dpi desktops assume.
class LauncherWindowOnALaptopScreen : public LauncherWindow {
protected:
    LauncherWindowOnALaptopScreen()
        : LauncherWindow({"-screen", "0", "1366x768x24", "-dpi", "96"}) {}
};

TEST_F(LauncherWindowOnALaptopScreen, FitsUnderAPanelAndATitleBar) {
    // As tall as the usual desktops make them, or a little taller.
    constexpr unsigned panel = 48;
    constexpr unsigned titleBar = 40;
    ASSERT_NO_FATAL_FAILURE(openTheWindow());
    EXPECT_LE(windows->heightOf(window), 768 - panel - titleBar);
}

TEST_F(LauncherWindow, AfterAGameThatFailedTheGamesLineStandsAndTheWindowSaysHowToLeave) {
    // The launcher and a game that fails at once, installed under a prefix that no shell
    // line could hold unquoted.
    const fs::path prefix = fs::path(folder) / "my games; $(exit 3) `exit 4` 'it''s' \"x\" *";
    fs::create_directories(prefix);
    fs::copy_file(launcherUnderTest(), prefix / "tileslide-xterm");
    const std::string failure =
        "tileslide: lost the connection to the X display (as the test says)";
    writeProgram(prefix / "tileslide", "#!/bin/sh\necho '" + failure + "' >&2\nexit 1\n");
    ASSERT_NO_FATAL_FAILURE(openTheWindow((prefix / "tileslide-xterm").string()));
    EXPECT_TRUE(shownText().expectText(failure + "\n" + leaveLine + "\n", boardTimeout))
        << shownText().rest();
    expectTheTitleToSayTheGameIsOver();
    expectTheWindowToStayOpen();
}

TEST_F(LauncherWindow, PassesOnTheGamesLineOnAServerThatHidesTheKeyboardAndOpensNoWindow) {
    // The launcher and a game that says, after a line of Xlib's, that the server keeps the
    // keyboard from it, as a server does from an untrusted connection.
    const fs::path installed = fs::path(folder) / "installed";
    fs::create_directories(installed);
    fs::copy_file(launcherUnderTest(), installed / "tileslide-xterm");
    const std::string why =
        "the X server of the display ':9' hides the keyboard from untrusted connections such "
        "as ssh -X: connect with ssh -Y";
    writeProgram(installed / "tileslide", "#!/bin/sh\necho 'Xlib:  extension missing' >&2\necho " +
                                              quotedForShell("tileslide: " + why) +
                                              " >&2\nexit 1\n");
    startTheLauncher({(installed / "tileslide-xterm").string()});
    EXPECT_EQ(expectOneLineOfItsOwn(), "tileslide-xterm: " + why + "\n");
    expectNoWindow();
}

// A TMPDIR that the launcher cannot make its folder in.
struct TemporaryFolder {
    const char* name;
    bool exists;  // else it is missing; when it exists, it cannot be written to
    std::string why;
};

class LauncherWindowWithoutATemporaryFolder : public LauncherWindow,
                                              public testing::WithParamInterface<TemporaryFolder> {
};

TEST_P(LauncherWindowWithoutATemporaryFolder, SaysSoInOneLineOfItsOwnAndOpensNoWindow) {
    const fs::path temporary = fs::path(folder) / "temporary files";
    std::vector<std::string> command = {launcherUnderTest()};
    if (GetParam().exists) {
        fs::create_directory(temporary);
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_exec);
        if (geteuid() == 0) {
            // Root writes anywhere: without that power, as a user, it writes by the modes.
            command.insert(command.begin(), {"setpriv", "--bounding-set=-dac_override", "--"});
        }
    }
    PtyProgram::Options options;
    options.environment.emplace_back("TMPDIR", temporary.string());
    startTheLauncher(command, options);

    const std::string message = expectOneLineOfItsOwn();
    expectNoWindow();
    EXPECT_NE(message.find("TMPDIR \"" + temporary.string() + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().why), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LauncherWindowWithoutATemporaryFolder,
    testing::Values(TemporaryFolder{"Missing", false, "there is no such folder"},
                    TemporaryFolder{"ReadOnly", true, "it cannot be written to"}),
    cases::byName);

// A display whose X server is frozen: the launcher's probe, the game run in a session of its
// own to learn whether the display opens, waits for an answer that never comes.
class LauncherOnAFrozenServer : public LauncherWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LauncherWindow::SetUp());
        if (!IsSkipped()) {
            server->freeze();
        }
    }

    // Fatal: starts the launcher with the display named so, and waits for its probe.
    void startTheLauncherAndItsProbe(const std::string& display) {
        PtyProgram::Options options;
        options.display = display;
        options.environment.emplace_back("PATH", folder + "/bin:" + processes::searchPath());
        game.emplace(launcherUnderTest(), options);
        ASSERT_TRUE(
            waitUntil([&] { return (probe = sessionOfTheProbe()).has_value(); }, windowTimeout))
            << "no probe came: " << game->errorOutput();
    }

    // The session that a child of the launcher leads, as its probe does.
    std::optional<pid_t> sessionOfTheProbe() const {
        for (const pid_t pid : processes::allProcesses()) {
            const auto process = processes::stateOf(pid);
            if (process && process->parent == game->pid() && process->session == pid) {
                return pid;
            }
        }
        return std::nullopt;
    }

    // Checks that nothing the launcher started is left, in its session or the probe's.
    void expectNothingOfTheLauncherLeft() {
        expectNothingLeftIn(game->pid());
        expectNothingLeftIn(*probe);
    }

    std::optional<pid_t> probe;
};

// How the display is named: as the server is, or with a screen number that takes more
// than a line, which the launcher's line cuts.
struct FrozenDisplay {
    const char* name;
    std::string screen;
};

class LauncherOnAFrozenServerNamed : public LauncherOnAFrozenServer,
                                     public testing::WithParamInterface<FrozenDisplay> {};

TEST_P(LauncherOnAFrozenServerNamed, GivesUpSayingInOneLineThatItDidNotAnswerLeavingNothing) {
    const std::string display = server->display() + GetParam().screen;
    ASSERT_NO_FATAL_FAILURE(startTheLauncherAndItsProbe(display));

    // No window is asked for: the frozen server would not answer that either.
    const std::string message = expectOneLineOfItsOwn();
    EXPECT_EQ(message.rfind("tileslide-xterm: the X display \"" + server->display(), 0), 0U)
        << message;
    EXPECT_NE(message.find("did not answer"), std::string::npos) << message;
    if (display.size() <= 80) {
        EXPECT_NE(message.find("\"" + display + "\""), std::string::npos) << message;
    } else {
        EXPECT_NE(message.find("\"... (" + std::to_string(display.size()) + " bytes in all)"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find(std::string(100, '0')), std::string::npos) << message;
    }
    expectNothingOfTheLauncherLeft();
}

INSTANTIATE_TEST_SUITE_P(Names, LauncherOnAFrozenServerNamed,
                         testing::Values(FrozenDisplay{"AsTheServer", ""},
                                         FrozenDisplay{"LongerThanALine",
                                                       ".0" + std::string(119990, '0')}),
                         cases::byName);

class LauncherOnAFrozenServerSignalled : public LauncherOnAFrozenServer,
                                         public testing::WithParamInterface<SentSignal> {};

TEST_P(LauncherOnAFrozenServerSignalled, EndsByTheSignalLeavingNothingOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(startTheLauncherAndItsProbe(server->display()));

    game->signal(GetParam().number);
    EXPECT_EQ(game->waitForExit(windowTimeout), 128 + GetParam().number) << game->errorOutput();
    expectNothingOfTheLauncherLeft();
    EXPECT_EQ(game->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherOnAFrozenServerSignalled,
                         testing::Values(SentSignal{"Terminate", SIGTERM},
                                         SentSignal{"HangUp", SIGHUP},
                                         SentSignal{"Interrupt", SIGINT},
                                         SentSignal{"Quit", SIGQUIT}),
                         cases::byName);
