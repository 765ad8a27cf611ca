// `make run` typed at the prompt of each interactive shell on a terminal, and its script,
// desktop/play.sh, typed there alone: the arrows the terminal receives while the game runs
// are not shown, and however the game ends, a line typed meanwhile does not run, and the
// shell's next command finds the terminal's modes exactly as they were before and the
// status of what was typed. Started in the background, or without a terminal, the script
// leaves the terminal's modes alone, and what is typed for the program in front to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "BoardText.hpp"
#include "Boards.hpp"
#include "CaseNames.hpp"
#include "DesktopGame.hpp"
#include "Processes.hpp"
#include "RequiredTests.hpp"
#include "ScratchFolder.hpp"
#include "TestWindow.hpp"
#include "WaitUntil.hpp"

using namespace std::chrono_literals;

namespace {

struct Shell {
    const char* name;
    // Interactive, reading none of the user's start-up files.
    std::vector<std::string> command;
    // How a command line names the last command's status.
    const char* lastStatus;
    // Whether the shell puts its own modes back on the terminal when a job stops; dash and
    // busybox ash leave them as the job left them.
    bool restoresItsModesWhenAJobStops;
    // Whether the status after fg is that of the job; fish gives fg's own, 0.
    bool fgGivesTheJobsStatus = true;
    // Whether the shell, left with echo off by a job it sent to the background with bg, at
    // times ends at the next prompt, as if its terminal had been closed: busybox ash does.
    bool mayEndAfterBgWithEchoOff = false;
};

// The shell that puts back no terminal modes of its own, so that none are hidden.
const Shell dash{"Dash", {"dash", "-i"}, "$?", false};

const Shell shells[] = {
    {"Bash", {"bash", "--norc", "--noprofile", "-i"}, "$?", true},
    {"Zsh", {"zsh", "-f", "-i"}, "$?", true},
    {"Fish", {"fish", "--no-config", "--private", "-i"}, "$status", true, false},
    dash,
    {"Mksh", {"mksh", "-i"}, "$?", true},
    {"BusyboxAsh", {"busybox", "ash", "-i"}, "$?", false, true, true},
};

enum class Ending {
    GameOver,
    CtrlC,
    CtrlBackslash,
    SignalToTheGame,
    // To every process of the job, as `kill %1` sends it, or a shell passes a hang-up on.
    SignalToTheJob,
    LostXServer,
    // Ctrl-Z, then `fg` and Ctrl-C.
    StoppedThenForeground,
};

struct Way {
    const char* name;
    Ending ending;
    int signalSent;
    // The status that the shell gives for play.sh, and for make: make reports a child that
    // failed with 2, and ends by Ctrl-\ with 1, so as to dump no core.
    int scriptStatus;
    int makeStatus;
    // Whether make gets the signal too. GNU make 4.3 then at times reaps the script, ended
    // once the modes are back, before its signal handler waits for it, and stops with
    // "wait: No child processes" and 2 instead.
    bool reachesMake;
};

const Way ways[] = {
    {"GameOver", Ending::GameOver, 0, 0, 0, false},
    {"CtrlC", Ending::CtrlC, 0, 128 + SIGINT, 128 + SIGINT, true},
    {"CtrlBackslash", Ending::CtrlBackslash, 0, 128 + SIGQUIT, 1, true},
    {"TermToTheGame", Ending::SignalToTheGame, SIGTERM, 128 + SIGTERM, 2, false},
    {"KillToTheGame", Ending::SignalToTheGame, SIGKILL, 128 + SIGKILL, 2, false},
    {"HupToTheGame", Ending::SignalToTheGame, SIGHUP, 128 + SIGHUP, 2, false},
    {"LostXServer", Ending::LostXServer, 0, 1, 2, false},
    {"TermToTheJob", Ending::SignalToTheJob, SIGTERM, 128 + SIGTERM, 128 + SIGTERM, true},
    {"HupToTheJob", Ending::SignalToTheJob, SIGHUP, 128 + SIGHUP, 128 + SIGHUP, true},
    {"CtrlZThenFg", Ending::StoppedThenForeground, 0, 128 + SIGINT, 128 + SIGINT, true},
};

// The ways that a case names, taken from the table.
Way wayNamed(const std::string& name) {
    for (const Way& way : ways) {
        if (way.name == name) {
            return way;
        }
    }
    throw std::invalid_argument("no way named " + name);
}

// Where the source is: the Makefile beside the script's folder.
std::string sourceFolder() {
    return std::filesystem::path(TILESLIDE_PLAY_SCRIPT).parent_path().parent_path().string();
}

// What is typed at the prompt to play, on a terminal that echoes or not.
struct Command {
    const char* name;
    std::string line;
    bool throughMake;
    bool echoAtTheStart;
};

// `make run` in the source folder, with the run recipe's prerequisites taken as made (-o):
// the game is already built, and configuring and building again in every case would take
// longer than the case itself. The run recipe is the Makefile's own, run by make as
// `make run` runs it.
const std::string makeRunLine =
    "make -C \"$SOURCE\" --no-print-directory -o build-play run BUILD_DIR=\"$BUILD\"";

const Command makeRun{"MakeRun", makeRunLine, true, true};
const Command makeRunWithEchoOff{"MakeRunWithEchoOff", makeRunLine, true, false};
const Command playScript{"PlayScript", "\"$PLAY\" \"$BUILD\"", false, true};

using Case = std::tuple<Shell, Way, Command>;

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

using cases::operator<<;

// What the shell's next command wrote: the last status, and the terminal's modes as
// `stty -g` gives them; nothing of either that is not in the text.
struct NextCommandsView {
    std::string text;
    std::optional<int> status;
    std::optional<std::string> modes;
};

NextCommandsView viewIn(const std::string& text) {
    NextCommandsView view{text, std::nullopt, std::nullopt};
    std::smatch match;
    if (std::regex_search(text, match, std::regex(R"(status=([0-9]+)\n)"))) {
        view.status = std::stoi(match[1]);
    }
    if (std::regex_search(text, match, std::regex(R"(modes=([0-9a-f]+(:[0-9a-f]+)+)\n)"))) {
        view.modes = match[1];
    }
    return view;
}

}  // namespace

// The built game in a folder of the test's own whose path has a space, as a player's
// build folder may have, and play.sh to start it.
class PlayScript : public DesktopGame {
protected:
    PlayScript() {
        std::filesystem::create_directory(buildFolder());
        // Marked as the source's, as make marks the build folders it makes: make builds in
        // no other folder that holds files.
        std::ofstream(buildFolder() / ".tileslide-build-folder")
            << std::filesystem::weakly_canonical(sourceFolder()).string() << '\n';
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

// What is typed at the prompt of an interactive shell.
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
                return skipOrFailWithout(program + " is not installed");
            }
        }
        ASSERT_NO_FATAL_FAILURE(PlayScript::SetUp());
    }

    // Starts the shell, on a terminal that echoes or not, waits for it to run a first
    // command, and keeps the terminal's modes as that command found them.
    void startTheShell(bool echo = true) {
        PtyProgram::Options options;
        options.echo = echo;
        options.environment = {{"HOME", scratch.path.string()},
                               {"XDG_CONFIG_HOME", (scratch.path / "config").string()},
                               {"XDG_DATA_HOME", (scratch.path / "data").string()},
                               {"TERM", "xterm"},
                               {"PLAY", TILESLIDE_PLAY_SCRIPT},
                               {"SOURCE", sourceFolder()},
                               {"BUILD", buildFolder().string()}};
        launchGame(options, shell.command);
        modesBefore = nextCommandsView().modes;
        ASSERT_TRUE(modesBefore.has_value()) << "the shell ran no command";
    }

    // Types a command line that starts the game, and waits for the game's first line.
    void typeCommandStartingTheGame(const std::string& line) {
        game->type(line + "\r");
        ASSERT_TRUE(game->output().upTo(boards::bannerLine, boardTimeout))
            << "the game did not start";
    }

    // Reads the first board, presses an arrow that the terminal receives too, and checks
    // that the arrow is not shown: with echo on, ^[[C would come ahead of the next board
    // and break it.
    void expectTheTypedArrowHidden() {
        ASSERT_NO_FATAL_FAILURE(expectTheFirstBoard());
        game->takeFocus();
        pressAndRelease(arrows::right);
        ASSERT_NO_FATAL_FAILURE(expectMove(arrows::right)) << "the typed arrow was shown";
    }

    // Waits until the condition holds, reading the terminal meanwhile as its emulator reads
    // it: a shell may not run a line until the terminal has answered what the shell asked
    // it with its prompt.
    bool waitReadingTheTerminal(const std::function<bool()>& condition) {
        return waitUntil(
            [&] {
                game->output().readFor(0ms);
                return condition();
            },
            boardTimeout);
    }

    // Types a command line ahead, with Enter, as a player does while the game plays: it
    // would leave a file in the home folder if it ran. Ctrl-U first takes the keys typed
    // before it off the line, such as the arrows, so that the line runs whole if it runs at
    // all. Waits until the terminal holds the line, which it reaches a moment after it is
    // typed, so that the end of the game finds it there.
    void typeALineAhead() {
        const std::string line = "touch \"$HOME/typed line ran\"";
        game->type("\x15" + line + "\r");
        ASSERT_TRUE(waitUntil([&] { return game->readableTerminalInput() >= line.size() + 1; },
                              boardTimeout))
            << "the line typed ahead did not reach the terminal";
    }

    // Whether the line typed ahead ran, once the shell has run a command typed after it.
    bool theLineTypedAheadRan() const {
        return std::filesystem::exists(scratch.path / "typed line ran");
    }

    // A command that holds the terminal's foreground and reads nothing, so that what is
    // typed waits in the terminal for the shell; waits until it is in front. By its path:
    // busybox ash has a sleep of its own, which is no process.
    void runAProgramInFrontThatReadsNothing() {
        game->type(processes::findOnPath("sleep").value() + " 600\r");
        ASSERT_TRUE(waitReadingTheTerminal([&] {
            const auto pid = game->processNamed("sleep");
            const auto state = pid ? processes::stateOf(*pid) : std::nullopt;
            return state && state->foregroundGroup == state->group;
        })) << "sleep is not in front of the terminal:\n"
            << game->output().rest({});
    }

    // Ends that program, and the shell has the terminal again.
    void endTheProgramInFront() {
        const auto pid = game->processNamed("sleep");
        ASSERT_TRUE(pid.has_value()) << "sleep is not running";
        kill(*pid, SIGTERM);
        ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("sleep"));
    }

    // Waits until no process of that name is left in the terminal's session: the game,
    // which discards the keys waiting in its terminal as it ends, or make or the script,
    // which end once the modes are back.
    void waitForTheEndOf(const std::string& process,
                         std::chrono::milliseconds timeout = boardTimeout) {
        std::optional<pid_t> left;
        ASSERT_TRUE(waitUntil([&] { return !(left = game->processNamed(process)); }, timeout))
            << process << " is still running, in state "
            << processes::stateOf(*left).value_or(processes::ProcessState{}).state;
    }

    // The game's process as /proc shows it.
    processes::ProcessState gameState() {
        const auto pid = game->processNamed("tileslide");
        return pid ? processes::stateOf(*pid).value_or(processes::ProcessState{})
                   : processes::ProcessState{};
    }

    // Ctrl-Z, and waits until the game is stopped and the shell has the terminal again.
    void stopTheJob() {
        game->type("\x1a");
        ASSERT_TRUE(waitUntil(
            [&] {
                const processes::ProcessState state = gameState();
                return state.state == 'T' && state.foregroundGroup != state.group;
            },
            boardTimeout))
            << "the game is not stopped, or its job is still in front";
    }

    // Types the job control command, fg or bg, and waits until the game runs again.
    void continueTheJob(const std::string& command) {
        game->type(command + "\r");
        ASSERT_TRUE(waitReadingTheTerminal([&] {
            const processes::ProcessState state = gameState();
            return state.state != 'T' && (command != "fg" || state.foregroundGroup == state.group);
        })) << "the game did not run again after "
            << command;
    }

    // Runs a command at the prompt that shows the last status and the terminal's modes,
    // typed once the shell has the terminal back, as a player waits for the prompt: until
    // then, what is typed belongs to the job, which discards it. The arrows typed to a
    // game in the background are left for the shell, which Ctrl-U, the terminal's and
    // every line editor's kill character, takes off the line.
    NextCommandsView nextCommandsView() {
        EXPECT_TRUE(waitReadingTheTerminal([&] { return game->inFront(); }))
            << "the shell did not get the terminal back";
        game->type(std::string("\x15printf 'status=%s\\n' \"") + shell.lastStatus +
                   "\"; printf 'modes=%s\\n' \"$(stty -g)\"; printf '%s%s\\n' che cked\r");
        return viewIn(
            game->output().upTo("checked\n", 30s).value_or("(no output from the command)"));
    }

    const Shell shell;
    std::vector<std::string> programs;
    std::optional<std::string> modesBefore;
};

class PlayScriptAtAShellPrompt : public PlayScriptFromAShell,
                                 public testing::WithParamInterface<Case> {
protected:
    PlayScriptAtAShellPrompt()
        : PlayScriptFromAShell(std::get<0>(GetParam()), command().throughMake
                                                            ? std::vector<std::string>{"make"}
                                                            : std::vector<std::string>{}) {}

    static const Way& way() { return std::get<1>(GetParam()); }
    static const Command& command() { return std::get<2>(GetParam()); }

    void signalTheJob(int signalNumber) {
        const auto pid = game->processNamed("tileslide");
        ASSERT_TRUE(pid.has_value()) << "no game running";
        kill(-getpgid(*pid), signalNumber);
    }

    void endTheGame() {
        switch (way().ending) {
            case Ending::GameOver:
                ASSERT_NO_FATAL_FAILURE(playToGameOver(12));
                ASSERT_EQ(nextBoard(), board) << "the final board again";
                break;
            case Ending::CtrlC:
                game->type("\x03");
                break;
            case Ending::CtrlBackslash:
                game->type("\x1c");
                break;
            case Ending::SignalToTheGame:
                signalTheGame(way().signalSent);
                break;
            case Ending::SignalToTheJob:
                signalTheJob(way().signalSent);
                break;
            case Ending::LostXServer:
                loseTheXServer();
                break;
            case Ending::StoppedThenForeground:
                ASSERT_NO_FATAL_FAILURE(stopTheJob());
                ASSERT_NO_FATAL_FAILURE(continueTheJob("fg"));
                game->type("\x03");
                break;
        }
    }
};

TEST_P(PlayScriptAtAShellPrompt,
       HidesTheTypedKeysDiscardsThemEndsWithItsStatusAndLeavesTheModesAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(startTheShell(command().echoAtTheStart));
    ASSERT_NO_FATAL_FAILURE(typeCommandStartingTheGame(command().line));
    ASSERT_NO_FATAL_FAILURE(expectTheTypedArrowHidden());
    ASSERT_NO_FATAL_FAILURE(typeALineAhead());

    ASSERT_NO_FATAL_FAILURE(endTheGame());
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("tileslide"));
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf(command().throughMake ? "make" : "play.sh"));

    const NextCommandsView view = nextCommandsView();
    if (way().ending != Ending::StoppedThenForeground || shell.fgGivesTheJobsStatus) {
        const int expected = command().throughMake ? way().makeStatus : way().scriptStatus;
        const bool makesOwnRace = command().throughMake && way().reachesMake && view.status == 2;
        EXPECT_TRUE(view.status == expected || makesOwnRace)
            << "status " << view.status.value_or(-1) << ", not " << expected << "\n"
            << view.text << game->errorOutput();
    }
    EXPECT_EQ(view.modes, modesBefore) << view.text;
    EXPECT_FALSE(theLineTypedAheadRan()) << "the line typed during the game ran:\n" << view.text;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
           std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(MakeRun, PlayScriptAtAShellPrompt,
                         testing::Combine(testing::ValuesIn(shells), testing::ValuesIn(ways),
                                          testing::Values(makeRun)),
                         caseName);

// The script typed alone, as the job's leader rather than make's child.
INSTANTIATE_TEST_SUITE_P(PlayScript, PlayScriptAtAShellPrompt,
                         testing::Combine(testing::ValuesIn(shells), testing::ValuesIn(ways),
                                          testing::Values(playScript)),
                         caseName);

// Echo already off, as a terminal that a program left so: it must stay off, not be put on.
INSTANTIATE_TEST_SUITE_P(MakeRunWithEchoOff, PlayScriptAtAShellPrompt,
                         testing::Combine(testing::ValuesIn(shells),
                                          testing::Values(wayNamed("CtrlBackslash"),
                                                          wayNamed("TermToTheJob")),
                                          testing::Values(makeRunWithEchoOff)),
                         caseName);

// A background job that changed the terminal's modes would be stopped by SIGTTOU before
// the game starts, or change the modes under the shell; one that discarded the terminal's
// input would discard what was typed for the program in front.
class PlayScriptInTheBackgroundOfAShell : public PlayScriptFromAShell,
                                          public testing::WithParamInterface<Shell> {
protected:
    PlayScriptInTheBackgroundOfAShell() : PlayScriptFromAShell(GetParam()) {}
};

TEST_P(PlayScriptInTheBackgroundOfAShell, StartsTheGameAndLeavesTheTerminalAlone) {
    ASSERT_NO_FATAL_FAILURE(startTheShell());
    // The shell's prompt may come between the lines of a board, but not within one.
    ASSERT_NO_FATAL_FAILURE(typeCommandStartingTheGame(playScript.line + " &"));
    ASSERT_NO_FATAL_FAILURE(runAProgramInFrontThatReadsNothing());
    ASSERT_NO_FATAL_FAILURE(typeALineAhead());

    ASSERT_NO_FATAL_FAILURE(signalTheGame(SIGTERM));
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("play.sh"));
    ASSERT_NO_FATAL_FAILURE(endTheProgramInFront());
    const NextCommandsView view = nextCommandsView();
    EXPECT_EQ(view.modes, modesBefore) << view.text;
    EXPECT_TRUE(theLineTypedAheadRan()) << "the line typed for the shell was discarded:\n"
                                        << view.text;
}

INSTANTIATE_TEST_SUITE_P(Shells, PlayScriptInTheBackgroundOfAShell, testing::ValuesIn(shells),
                         cases::byName);

// `make run` stopped by Ctrl-Z and continued by bg: the script, now in the background, ends
// with the game and leaves the terminal to the shell in front, which it would otherwise
// wait for, stopped by SIGTTOU, and what was typed there to it. The shells that put their
// own modes back when the job stopped find them so after the game; dash and busybox ash
// have the modes that the job left, echo off.
class MakeRunContinuedInTheBackground : public PlayScriptFromAShell,
                                        public testing::WithParamInterface<Shell> {
protected:
    MakeRunContinuedInTheBackground() : PlayScriptFromAShell(GetParam(), {"make"}) {}
};

TEST_P(MakeRunContinuedInTheBackground, EndsWithTheGameAndLeavesTheTerminalToTheShell) {
    ASSERT_NO_FATAL_FAILURE(startTheShell());
    ASSERT_NO_FATAL_FAILURE(typeCommandStartingTheGame(makeRun.line));
    ASSERT_NO_FATAL_FAILURE(expectTheTypedArrowHidden());
    ASSERT_NO_FATAL_FAILURE(stopTheJob());
    ASSERT_NO_FATAL_FAILURE(continueTheJob("bg"));
    const bool shellReadsOn = !GetParam().mayEndAfterBgWithEchoOff;
    if (shellReadsOn) {
        ASSERT_NO_FATAL_FAILURE(runAProgramInFrontThatReadsNothing());
        ASSERT_NO_FATAL_FAILURE(typeALineAhead());
    }

    ASSERT_NO_FATAL_FAILURE(signalTheGame(SIGTERM));
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("play.sh"));
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("make"));
    if (shellReadsOn) {
        ASSERT_NO_FATAL_FAILURE(endTheProgramInFront());
        const NextCommandsView view = nextCommandsView();
        if (GetParam().restoresItsModesWhenAJobStops) {
            EXPECT_EQ(view.modes, modesBefore) << view.text;
        }
        EXPECT_TRUE(theLineTypedAheadRan()) << "the line typed for the shell was discarded:\n"
                                            << view.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, MakeRunContinuedInTheBackground, testing::ValuesIn(shells),
                         cases::byName);

// play.sh itself killed by SIGKILL during a game, at a prompt of dash, which puts back no
// modes of its own: the game ends with the script, rather than playing on under the
// prompt, also when it is stopped by Ctrl-Z, where make keeps its job from being orphaned
// (the kernel would then end it with a hang-up). What the script would have done once the
// game ended it cannot do: echo stays off, and `stty echo` puts the terminal back as it
// was before. make killed by SIGKILL takes the script, and so the game, with it, and leaves
// the terminal the same way.
struct KilledScript {
    const char* name;
    Command command;
    bool stoppedFirst;
    // The process killed: play.sh, or make, whose child it is under make run.
    const char* killed = "play.sh";
};

class PlayScriptKilled : public PlayScriptFromAShell,
                         public testing::WithParamInterface<KilledScript> {
protected:
    PlayScriptKilled()
        : PlayScriptFromAShell(dash, GetParam().command.throughMake
                                         ? std::vector<std::string>{"make"}
                                         : std::vector<std::string>{}) {}
};

TEST_P(PlayScriptKilled, EndsTheGameTooAndLeavesTheEchoOff) {
    ASSERT_NO_FATAL_FAILURE(startTheShell());
    ASSERT_NO_FATAL_FAILURE(typeCommandStartingTheGame(GetParam().command.line));
    ASSERT_NO_FATAL_FAILURE(expectTheTypedArrowHidden());
    if (GetParam().stoppedFirst) {
        ASSERT_NO_FATAL_FAILURE(stopTheJob());
    }
    const std::string killed = GetParam().killed;
    const auto process = game->processNamed(killed);
    ASSERT_TRUE(process.has_value()) << killed << " is not running";

    kill(*process, SIGKILL);
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("tileslide", 60s));
    EXPECT_TRUE(waitReadingTheTerminal([&] { return game->inFront(); }))
        << "the shell did not get the terminal back";
    EXPECT_FALSE(game->echoes());
    // Ctrl-U first, as the arrow typed during the game is left on the line.
    game->type("\x15stty echo\r");
    const NextCommandsView view = nextCommandsView();
    EXPECT_EQ(view.modes, modesBefore) << view.text;
}

INSTANTIATE_TEST_SUITE_P(Commands, PlayScriptKilled,
                         testing::Values(KilledScript{"MakeRun", makeRun, false},
                                         KilledScript{"PlayScript", playScript, false},
                                         KilledScript{"MakeRunStoppedByCtrlZ", makeRun, true},
                                         KilledScript{"MakeItself", makeRun, false, "make"}),
                         cases::byName);

// play.sh run by each shell that may be /bin/sh, interrupted by Ctrl-C or Ctrl-\\ at a
// prompt of dash: each runs the traps and ends by the signal in its own way.
class PlayScriptRunByAShell : public PlayScriptFromAShell,
                              public testing::WithParamInterface<std::tuple<Interpreter, Way>> {
protected:
    PlayScriptRunByAShell() : PlayScriptFromAShell(dash, {firstWordOf(interpreter().command)}) {}

    static const Interpreter& interpreter() { return std::get<0>(GetParam()); }
    static const Way& way() { return std::get<1>(GetParam()); }

    static std::string firstWordOf(const std::string& command) {
        return command.substr(0, command.find(' '));
    }
};

TEST_P(PlayScriptRunByAShell, EndsByTheSignalWithTheModesAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(startTheShell());
    ASSERT_NO_FATAL_FAILURE(
        typeCommandStartingTheGame(interpreter().command + std::string(" ") + playScript.line));
    ASSERT_NO_FATAL_FAILURE(expectTheTypedArrowHidden());

    game->type(way().ending == Ending::CtrlC ? "\x03" : "\x1c");
    ASSERT_NO_FATAL_FAILURE(waitForTheEndOf("tileslide"));
    const NextCommandsView view = nextCommandsView();
    EXPECT_EQ(view.status, way().scriptStatus) << view.text;
    EXPECT_EQ(view.modes, modesBefore) << view.text;
}

INSTANTIATE_TEST_SUITE_P(Interpreters, PlayScriptRunByAShell,
                         testing::Combine(testing::ValuesIn(interpreters),
                                          testing::Values(wayNamed("CtrlC"),
                                                          wayNamed("CtrlBackslash"))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

using cases::operator<<;

// Under setsid, or with its input redirected, as in CI: play.sh just runs the game.
struct NoTerminal {
    const char* name;
    PtyProgram::Options options;
};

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
    ASSERT_NO_FATAL_FAILURE(
        startGame(GetParam().options, {TILESLIDE_PLAY_SCRIPT, buildFolder().string()}));
    pressAndRelease(arrows::up);
    ASSERT_NO_FATAL_FAILURE(expectMove(arrows::up));
    EXPECT_TRUE(game->echoes());

    loseTheXServer();
    EXPECT_EQ(game->waitForExit(boardTimeout), 1) << game->errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Starts, PlayScriptWithoutATerminal,
                         testing::Values(NoTerminal{"NoControllingTerminal",
                                                    withoutAControllingTerminal()},
                                         NoTerminal{"InputNotATerminal", withInputFromDevNull()}),
                         cases::byName);

// Where the script plays: in its own terminal, unless that is not an X11 window in a
// Wayland session, where it leaves its place to the launcher, which opens an xterm. A
// launcher of the test's own in the build folder says that it ran and ends, as the xterm
// does when its window is closed: nothing is played after it.
struct Terminal {
    const char* name;
    bool waylandSession;
    enum class WindowId { Unset, OfAWindow, Stale } windowId;
    // Without xwininfo, a WINDOWID is taken at its word.
    bool xwininfoOnPath;
    bool opensXterm;
};

const Terminal terminals[] = {
    {"X11Session", false, Terminal::WindowId::Unset, true, false},
    {"WaylandX11Terminal", true, Terminal::WindowId::OfAWindow, true, false},
    {"WaylandNativeTerminal", true, Terminal::WindowId::Unset, true, true},
    {"WaylandStaleWindowId", true, Terminal::WindowId::Stale, true, true},
    {"WaylandWindowIdWithoutXwininfo", true, Terminal::WindowId::Stale, false, false},
};

class PlayScriptInATerminal : public PlayScript, public testing::WithParamInterface<Terminal> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayScript::SetUp());
        if (IsSkipped()) {
            return;
        }
        std::ofstream(buildFolder() / "tileslide-xterm") << "#!/bin/sh\necho 'the launcher ran'\n";
        std::filesystem::permissions(buildFolder() / "tileslide-xterm",
                                     std::filesystem::perms::owner_all);
    }

    // The options that start the script as from the terminal of the case.
    PtyProgram::Options optionsOfTheTerminal(const TestWindow& window) {
        PtyProgram::Options options;
        if (GetParam().waylandSession) {
            options.environment.emplace_back("WAYLAND_DISPLAY", "wayland-1");
        }
        if (GetParam().windowId == Terminal::WindowId::OfAWindow) {
            options.environment.emplace_back("WINDOWID", window.windowId());
        } else if (GetParam().windowId == Terminal::WindowId::Stale) {
            options.environment.emplace_back("WINDOWID", window.unusedWindowId());
        }
        if (!GetParam().xwininfoOnPath) {
            // The programs that the script runs, without xwininfo.
            const auto tools = scratch.path / "tools";
            std::filesystem::create_directory(tools);
            for (const char* program : {"stty", "cat"}) {
                std::filesystem::create_symlink(processes::findOnPath(program).value(),
                                                tools / program);
            }
            options.environment.emplace_back("PATH", tools.string());
        }
        return options;
    }
};

TEST_P(PlayScriptInATerminal, StartsTheGameThereOrLeavesItsPlaceToTheLauncher) {
    const TestWindow window(server->display());
    const std::vector<std::string> playScript = {TILESLIDE_PLAY_SCRIPT, buildFolder().string()};
    if (GetParam().opensXterm) {
        launchGame(optionsOfTheTerminal(window), playScript);
        const auto said = game->output().upTo("the launcher ran\n", boardTimeout);
        ASSERT_TRUE(said.has_value()) << game->output().rest({});
        EXPECT_NE(said->find("opens in an xterm window of its own"), std::string::npos) << *said;
        EXPECT_EQ(game->waitForExit(boardTimeout), 0) << "the game was played after the launcher:\n"
                                                      << game->output().rest({});
        EXPECT_EQ(game->output().rest({}).find(boards::bannerLine), std::string::npos);
    } else {
        ASSERT_NO_FATAL_FAILURE(startGame(optionsOfTheTerminal(window), playScript));
        signalTheGame(SIGTERM);
        EXPECT_EQ(game->waitForExit(boardTimeout), 128 + SIGTERM) << game->errorOutput();
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlayScriptInATerminal, testing::ValuesIn(terminals),
                         cases::byName);
