// `make run`'s way of starting the game, scripts/play.sh, typed at the prompt of each
// interactive shell on a terminal that echoes: the arrows the terminal receives while the
// game runs are not shown, and however the game ends, the shell's next command finds echo
// on and the game's status. Started in the background, or without a terminal, it leaves
// the terminal's modes alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "DesktopGame.hpp"
#include "Processes.hpp"
#include "RequiredTests.hpp"
#include "ScratchFolder.hpp"

using namespace std::chrono_literals;

namespace {

struct Shell {
    const char* name;
    // Interactive, reading none of the user's start-up files.
    std::vector<std::string> command;
    // How a command line names the last command's status.
    const char* lastStatus;
};

// The shell that puts back no terminal modes of its own, so that none are hidden.
const Shell dash{"Dash", {"dash", "-i"}, "$?"};

const Shell shells[] = {
    {"Bash", {"bash", "--norc", "--noprofile", "-i"}, "$?"},
    {"Zsh", {"zsh", "-f", "-i"}, "$?"},
    {"Fish", {"fish", "--no-config", "--private", "-i"}, "$status"},
    dash,
    {"Mksh", {"mksh", "-i"}, "$?"},
    {"BusyboxAsh", {"busybox", "ash", "-i"}, "$?"},
};

enum class Ending { GameOver, CtrlC, TermToTheGame, KillToTheGame, LostXServer };

struct Way {
    const char* name;
    Ending ending;
    // The status that the shell gives for play.sh.
    int status;
};

const Way ways[] = {
    {"GameOver", Ending::GameOver, 0},
    {"CtrlC", Ending::CtrlC, 128 + SIGINT},
    {"TermToTheGame", Ending::TermToTheGame, 128 + SIGTERM},
    {"KillToTheGame", Ending::KillToTheGame, 128 + SIGKILL},
    {"LostXServer", Ending::LostXServer, 1},
};

using Case = std::tuple<Shell, Way>;

// A shell that runs play.sh as /bin/sh may be on another system.
struct Interpreter {
    const char* name;
    const char* command;
};

const Interpreter interpreters[] = {
    {"Dash", "dash"},
    {"Bash", "bash"},
    {"Mksh", "mksh"},
    {"BusyboxSh", "busybox sh"},
};

// The command line that `make run` runs.
constexpr char playCommand[] = "\"$PLAY\" \"$BUILD\"";

void PrintTo(const Shell& shell, std::ostream* out) {
    *out << shell.name;
}

void PrintTo(const Way& way, std::ostream* out) {
    *out << way.name;
}

void PrintTo(const Interpreter& interpreter, std::ostream* out) {
    *out << interpreter.name;
}

// The terminal's local modes as `stty -a` lists them: whether echo is on; nothing when the
// listing is not in the text.
std::optional<bool> echoIn(const std::string& listing) {
    std::smatch match;
    if (!std::regex_search(listing, match, std::regex(R"((^|\s)(-?)echo(\s|$))"))) {
        return std::nullopt;
    }
    return match[2].length() == 0;
}

std::optional<int> statusIn(const std::string& text) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(R"(status=([0-9]+)\n)"))) {
        return std::nullopt;
    }
    return std::stoi(match[1]);
}

}  // namespace

// The built game in a folder of the test's own whose path has a space, as a player's
// build folder may have, and play.sh to start it.
class PlayScript : public DesktopGame {
protected:
    PlayScript() {
        std::filesystem::create_directory(buildFolder());
        std::filesystem::create_symlink(programUnderTest(), buildFolder() / "tileslide");
    }

    std::filesystem::path buildFolder() const { return scratch.path / "build dir"; }

    void signalTheGame(int signalNumber) {
        const auto pid = game->processNamed("tileslide");
        ASSERT_TRUE(pid.has_value()) << "no game running";
        kill(*pid, signalNumber);
    }

    void loseTheXServer() {
        injector.reset();
        server->kill();
    }

    // With a space in its path, as a player's may have.
    ScratchFolder scratch{"tileslide play"};
};

// play.sh typed at the prompt of an interactive shell.
class PlayScriptFromAShell : public PlayScript {
protected:
    // The programs named are those that the shell runs, beside the shell itself.
    explicit PlayScriptFromAShell(Shell shell, std::vector<std::string> programs = {})
        : shell(std::move(shell)), programs(std::move(programs)) {
        this->programs.push_back(this->shell.command.front());
    }

    void SetUp() override {
        for (const std::string& program : programs) {
            if (!processes::findOnPath(program)) {
                if (requireAllTests()) {
                    FAIL() << "every test must run, but " << program << " is not installed";
                }
                GTEST_SKIP() << program << " is not installed: its cases are skipped";
            }
        }
        DesktopGame::SetUp();
    }

    // Starts the shell and waits for it to run a first command.
    void startTheShell() {
        PtyProgram::Options options;
        options.environment = {{"HOME", scratch.path.string()},
                               {"XDG_CONFIG_HOME", (scratch.path / "config").string()},
                               {"XDG_DATA_HOME", (scratch.path / "data").string()},
                               {"TERM", "xterm"},
                               {"PLAY", TILESLIDE_PLAY_SCRIPT},
                               {"BUILD", buildFolder().string()}};
        launcher = shell.command;
        launchGame(options);
        // The line as typed holds "rea dy"; only its output holds "ready".
        game->type("printf '%s%s\\n' rea dy\r");
        ASSERT_TRUE(game->outputUpTo("ready\n", 30s)) << "the shell ran no command";
    }

    // Types a command line that starts the game, and waits for the game's first line.
    void typeCommandStartingTheGame(const std::string& line) {
        game->type(line + "\r");
        ASSERT_TRUE(game->outputUpTo(boards::bannerLine, boardTimeout)) << "the game did not start";
    }

    // Reads the first board, presses an arrow that the terminal receives too, and checks
    // that the arrow is not shown: with echo on, ^[[C would come ahead of the next board
    // and break it.
    void expectTheTypedArrowHidden() {
        board = nextBoard();
        ASSERT_EQ(boards::tilesOn(board), 1) << boards::toString(board);
        terminalHasFocus = true;
        pressAndRelease(arrows::right);
        expectMove(arrows::right);
        ASSERT_FALSE(HasFailure()) << "the typed arrow was shown";
    }

    // Waits until no game is left to take what is typed next: it discards the keys waiting
    // in its terminal as it ends.
    void waitForTheGameToEnd() {
        const auto deadline = std::chrono::steady_clock::now() + boardTimeout;
        while (game->processNamed("tileslide") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(game->processNamed("tileslide")) << "the game is still running";
    }

    // Runs a command at the prompt that shows the last status and the terminal's modes, and
    // returns what it wrote. A game ended by a signal leaves the arrows typed into its
    // terminal for the shell, which Ctrl-U, the terminal's and every line editor's kill
    // character, takes off the line.
    std::string nextCommandsView() {
        game->type(std::string("\x15printf 'status=%s\\n' \"") + shell.lastStatus +
                   "\"; stty -a; printf '%s%s\\n' che cked\r");
        return game->outputUpTo("checked\n", 10s).value_or("(no output from the command)");
    }

    const Shell shell;
    std::vector<std::string> programs;
};

class PlayScriptAtAShellPrompt : public PlayScriptFromAShell,
                                 public testing::WithParamInterface<Case> {
protected:
    PlayScriptAtAShellPrompt() : PlayScriptFromAShell(std::get<0>(GetParam())) {}

    const Way& way() const { return std::get<1>(GetParam()); }

    void endTheGame() {
        switch (way().ending) {
            case Ending::GameOver:
                playToGameOver(12);
                EXPECT_EQ(nextBoard(), board) << "the final board again";
                break;
            case Ending::CtrlC:
                game->type("\x03");
                break;
            case Ending::TermToTheGame:
                signalTheGame(SIGTERM);
                break;
            case Ending::KillToTheGame:
                signalTheGame(SIGKILL);
                break;
            case Ending::LostXServer:
                loseTheXServer();
                break;
        }
    }
};

TEST_P(PlayScriptAtAShellPrompt, HidesTheTypedArrowsAndLeavesEchoOnForTheNextCommand) {
    startTheShell();
    ASSERT_FALSE(HasFailure());
    typeCommandStartingTheGame(playCommand);
    ASSERT_FALSE(HasFailure());
    expectTheTypedArrowHidden();
    ASSERT_FALSE(HasFailure());

    endTheGame();
    ASSERT_FALSE(HasFailure());
    waitForTheGameToEnd();
    ASSERT_FALSE(HasFailure());

    const std::string view = nextCommandsView();
    EXPECT_EQ(statusIn(view), way().status) << view;
    EXPECT_EQ(echoIn(view), true) << view;
}

INSTANTIATE_TEST_SUITE_P(ShellsAndEndings, PlayScriptAtAShellPrompt,
                         testing::Combine(testing::ValuesIn(shells), testing::ValuesIn(ways)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A background job that changed the terminal's modes would be stopped by SIGTTOU before
// the game starts, or change the modes under the shell.
class PlayScriptInTheBackgroundOfAShell : public PlayScriptFromAShell,
                                          public testing::WithParamInterface<Shell> {
protected:
    PlayScriptInTheBackgroundOfAShell() : PlayScriptFromAShell(GetParam()) {}
};

TEST_P(PlayScriptInTheBackgroundOfAShell, PlaysAndLeavesTheTerminalAlone) {
    startTheShell();
    ASSERT_FALSE(HasFailure());
    // The shell's prompt may come between the lines of a board, but not within one.
    typeCommandStartingTheGame(playCommand + std::string(" &"));
    ASSERT_FALSE(HasFailure());

    signalTheGame(SIGTERM);
    waitForTheGameToEnd();
    ASSERT_FALSE(HasFailure());
    const std::string view = nextCommandsView();
    EXPECT_EQ(echoIn(view), true) << view;
}

INSTANTIATE_TEST_SUITE_P(Shells, PlayScriptInTheBackgroundOfAShell, testing::ValuesIn(shells),
                         [](const auto& info) { return std::string(info.param.name); });

// play.sh run by each shell that may be /bin/sh, interrupted by Ctrl-C at a prompt of dash.
class PlayScriptRunByAShell : public PlayScriptFromAShell,
                              public testing::WithParamInterface<Interpreter> {
protected:
    PlayScriptRunByAShell() : PlayScriptFromAShell(dash, {firstWordOf(GetParam().command)}) {}

    static std::string firstWordOf(const std::string& command) {
        return command.substr(0, command.find(' '));
    }
};

TEST_P(PlayScriptRunByAShell, EndsByCtrlCWithEchoOn) {
    startTheShell();
    ASSERT_FALSE(HasFailure());
    typeCommandStartingTheGame(GetParam().command + std::string(" ") + playCommand);
    ASSERT_FALSE(HasFailure());
    expectTheTypedArrowHidden();
    ASSERT_FALSE(HasFailure());

    game->type("\x03");
    waitForTheGameToEnd();
    ASSERT_FALSE(HasFailure());
    const std::string view = nextCommandsView();
    EXPECT_EQ(statusIn(view), 128 + SIGINT) << view;
    EXPECT_EQ(echoIn(view), true) << view;
}

INSTANTIATE_TEST_SUITE_P(Interpreters, PlayScriptRunByAShell, testing::ValuesIn(interpreters),
                         [](const auto& info) { return std::string(info.param.name); });

// Under setsid, or with its input redirected, as in CI: play.sh just runs the game.
struct NoTerminal {
    const char* name;
    PtyProgram::Options options;
};

void PrintTo(const NoTerminal& start, std::ostream* out) {
    *out << start.name;
}

PtyProgram::Options withoutAControllingTerminal() {
    PtyProgram::Options options;
    options.controllingTerminal = false;
    return options;
}

PtyProgram::Options withInputFromDevNull() {
    PtyProgram::Options options;
    options.input = PtyProgram::Stream::DevNull;
    return options;
}

class PlayScriptWithoutATerminal : public PlayScript,
                                   public testing::WithParamInterface<NoTerminal> {};

TEST_P(PlayScriptWithoutATerminal, RunsTheGameTouchingNothingAndPassesItsStatusOn) {
    launcher = {TILESLIDE_PLAY_SCRIPT, buildFolder().string()};
    startGame(GetParam().options);
    ASSERT_FALSE(HasFailure());
    pressAndRelease(arrows::up);
    expectMove(arrows::up);
    EXPECT_TRUE(game->echoes());

    loseTheXServer();
    EXPECT_EQ(game->waitForExit(boardTimeout), 1) << game->errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Starts, PlayScriptWithoutATerminal,
                         testing::Values(NoTerminal{"NoControllingTerminal",
                                                    withoutAControllingTerminal()},
                                         NoTerminal{"InputNotATerminal", withInputFromDevNull()}),
                         [](const auto& info) { return std::string(info.param.name); });
