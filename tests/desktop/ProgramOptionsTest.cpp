// The options the program answers without playing, run as a person or a script runs them:
// with no display and no terminal, standard output on a pipe, a full disk or closed, or a
// pipe whose reader has left.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "DesktopGame.hpp"
#include "ErrorLines.hpp"
#include "PtyProgram.hpp"

using Stream = PtyProgram::Stream;
using namespace std::chrono_literals;

namespace {

enum class Printed { Nothing, Usage, Version };

struct OptionRun {
    const char* name;
    std::vector<std::string> arguments;
    Stream output;
    int status;
    // What standard output must hold, when it is the test's pipe.
    Printed printed;
    // Part of the one line on standard error; none when standard error must stay empty.
    const char* said;
};

using cases::operator<<;

// What the usage must tell a newcomer: the game, its keys and rule, its end, where the
// keys come from, the manual page and the options.
const char* const usageParts[] = {
    "Usage: tileslide [--help | --version]\n",
    "sliding-tile number puzzle",
    "arrow key",
    "double value",
    "The game is over",
    "X keyboard state",
    "man 6 tileslide",
    "  --help ",
    "  --version ",
};

// The bytes that drive a terminal, which no line of the program may hold: the C0 controls
// but the line's end, DEL, and the C1 controls as a terminal that does not decode UTF-8
// takes them (which covers their UTF-8 form too).
const std::string terminalControls = [] {
    std::string controls;
    for (int byte = 0; byte < 0xa0; ++byte) {
        if (byte != '\n' && (byte < 0x20 || byte >= 0x7f)) {
            controls += static_cast<char>(byte);
        }
    }
    return controls;
}();

void expectPrinted(Printed printed, const std::string& output) {
    switch (printed) {
        case Printed::Nothing:
            EXPECT_EQ(output, "");
            break;
        case Printed::Version:
            EXPECT_EQ(output, "tileslide " TILESLIDE_VERSION "\n");
            break;
        case Printed::Usage:
            EXPECT_EQ(output.rfind(usageParts[0], 0), 0U) << output;
            for (const char* part : usageParts) {
                EXPECT_NE(output.find(part), std::string::npos) << "no \"" << part << "\" in\n"
                                                                << output;
            }
            break;
    }
}

}  // namespace

class ProgramOptions : public testing::TestWithParam<OptionRun> {};

TEST_P(ProgramOptions, AreAnsweredWithoutADisplayOrATerminalAndNothingPlayed) {
    PtyProgram::Options options;
    options.input = Stream::DevNull;
    options.output = GetParam().output;
    options.controllingTerminal = false;
    std::vector<std::string> command = {programUnderTest()};
    command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    PtyProgram program(command, options);

    EXPECT_EQ(program.waitForExit(boardTimeout), GetParam().status) << program.errorOutput();
    if (GetParam().output == Stream::Pipe) {
        expectPrinted(GetParam().printed, program.output().restToTheEnd(boardTimeout));
    }
    const std::string errors = program.errorOutput();
    if (GetParam().said == nullptr) {
        EXPECT_EQ(errors, "");
        return;
    }
    EXPECT_EQ(errors.rfind("tileslide: ", 0), 0U) << errors;
    ASSERT_NO_FATAL_FAILURE(expectOneLine(errors));
    EXPECT_EQ(errors.find_first_of(terminalControls), std::string::npos) << errors;
    EXPECT_NE(errors.find(GetParam().said), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramOptions,
    testing::Values(
        OptionRun{"Help", {"--help"}, Stream::Pipe, 0, Printed::Usage, nullptr},
        OptionRun{"Version", {"--version"}, Stream::Pipe, 0, Printed::Version, nullptr},
        OptionRun{"HelpOnAFullDisk",
                  {"--help"},
                  Stream::DevFull,
                  1,
                  Printed::Nothing,
                  "cannot write to standard output: No space left on device"},
        OptionRun{"VersionOnAClosedOutput",
                  {"--version"},
                  Stream::Closed,
                  1,
                  Printed::Nothing,
                  "cannot write to standard output: Bad file descriptor"},
        OptionRun{
            "ShortHelp", {"-h"}, Stream::Pipe, 2, Printed::Nothing, "unknown argument \"-h\""},
        OptionRun{"SecondAfterHelp",
                  {"--help", "--version"},
                  Stream::Pipe,
                  2,
                  Printed::Nothing,
                  "\"--version\" after --help"},
        // Shown escaped, so that it cannot break the line or drive the terminal.
        OptionRun{"ControlCharacters",
                  {"--\x1b[2J\n"},
                  Stream::Pipe,
                  2,
                  Printed::Nothing,
                  "\"--\\x1b[2J\\n\""},
        // C1 controls as well, as bytes and in UTF-8, wherever the argument stands.
        OptionRun{"C1Controls",
                  {"\x9d"
                   "2;title\x9c"},
                  Stream::Pipe,
                  2,
                  Printed::Nothing,
                  "\"\\x9d2;title\\x9c\""},
        OptionRun{"C1ControlsAfterHelp",
                  {"--help",
                   "\xc2\x9b"
                   "2J"},
                  Stream::Pipe,
                  2,
                  Printed::Nothing,
                  "\"\\xc2\\x9b2J\" after --help"}),
    cases::byName);

namespace {

struct Finished {
    int status;
    std::string errors;
};

// Runs the program with standard output on a pipe whose reader has left before it starts,
// as `tileslide --help | true` does when true is quick, and SIGPIPE at its default action,
// as a shell leaves it; standard error is read to its end.
Finished runIntoAPipeWithoutReader(const std::string& argument) {
    int output[2];
    int errors[2];
    EXPECT_EQ(pipe(output), 0);
    EXPECT_EQ(pipe(errors), 0);
    close(output[0]);

    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_adddup2(&streams, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&streams, errors[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &brokenPipe);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const std::string program = programUnderTest();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &streams, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&streams);
    posix_spawnattr_destroy(&attributes);
    close(output[1]);
    close(errors[1]);
    EXPECT_EQ(spawned, 0) << program;

    Finished finished{-1, ""};
    char chunk[512];
    ssize_t count = 0;
    while ((count = read(errors[0], chunk, sizeof chunk)) > 0) {
        finished.errors.append(chunk, static_cast<std::size_t>(count));
    }
    close(errors[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid) {
        finished.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return finished;
}

}  // namespace

class ProgramOptionAnswered : public testing::TestWithParam<const char*> {};

TEST_P(ProgramOptionAnswered, ToAPipeWhoseReaderHasLeftEndsWithOneLineAndStatusOne) {
    const Finished finished = runIntoAPipeWithoutReader(GetParam());

    EXPECT_EQ(finished.status, 1) << "not killed by SIGPIPE (141): " << finished.errors;
    EXPECT_EQ(finished.errors, "tileslide: cannot write to standard output: Broken pipe\n");
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramOptionAnswered, testing::Values("--help", "--version"),
                         [](const auto& info) { return std::string(info.param + 2); });

// The usage fits a terminal of 80 columns, the width terminals open at, one line to a line.
// Counted in bytes, which is the columns for ASCII and more for any other letter.
TEST(ProgramUsage, HasNoLineWiderThan80Columns) {
    PtyProgram::Options options;
    options.input = Stream::DevNull;
    options.output = Stream::Pipe;
    options.controllingTerminal = false;
    PtyProgram program({programUnderTest(), "--help"}, options);
    ASSERT_EQ(program.waitForExit(boardTimeout), 0) << program.errorOutput();

    const std::vector<std::string> lines = linesOf(program.output().restToTheEnd(boardTimeout));
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}
