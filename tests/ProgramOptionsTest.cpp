// The options the program answers without playing, run as a person or a script runs them:
// with no display and no terminal, standard output on a pipe, a full disk or closed.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopGame.hpp"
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

void PrintTo(const OptionRun& run, std::ostream* out) {
    *out << run.name;
}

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
        expectPrinted(GetParam().printed, program.outputToTheEnd(boardTimeout));
    }
    const std::string errors = program.errorOutput();
    if (GetParam().said == nullptr) {
        EXPECT_EQ(errors, "");
        return;
    }
    EXPECT_EQ(errors.rfind("tileslide: ", 0), 0U) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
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
                  "\"--\\x1b[2J\\n\""}),
    [](const auto& info) { return std::string(info.param.name); });
