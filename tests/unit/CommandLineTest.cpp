/*
 * Turns each row of a table into an argv, lets CommandLine parse it and compares the request with
 * the row's. A row that expects a mistake also has its message checked for the program's name, the
 * argument not taken and the pointer to the help. For the other rows the message must be empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.hpp"
#include "CommandLine.hpp"

using Request = CommandLine::Request;

namespace {

using cases::operator<<;

struct Arguments {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    Request request;
    // For a mistake, how the line must show the argument not taken.
    const char* named;
};

}  // namespace

class CommandLineArguments : public testing::TestWithParam<Arguments> {
protected:
    // The argv array ends with this call, while the strings its pointers lead to last as long as
    // the test's parameter.
    CommandLine parsed() const {
        std::vector<const char*> argv = {"tileslide"};
        for (const std::string& argument : GetParam().arguments) {
            argv.push_back(argument.c_str());
        }
        // As for main, a null follows the last argument and is not counted: {"--help", "extra"}
        // makes four pointers and an argc of 3.
        argv.push_back(nullptr);
        return CommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    }
};

TEST_P(CommandLineArguments, AskForWhatTheySayAndAMistakeIsNamedOnOneLine) {
    const CommandLine commandLine = parsed();
    EXPECT_EQ(commandLine.request(), GetParam().request);

    const std::string line = commandLine.mistakeLine();
    // Such rows leave `named` empty, and an empty string is found in any line, so the checks below
    // would say nothing about them.
    if (GetParam().request != Request::Mistake) {
        EXPECT_EQ(line, "");
        return;
    }
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(line.rfind("tileslide: ", 0), 0U) << line;
    EXPECT_NE(line.find(GetParam().named), std::string::npos) << line;
    EXPECT_NE(line.find("tileslide --help"), std::string::npos) << line;
    // ControlCharacters passes a real newline and a real escape byte, so this fails if either
    // reaches the line unescaped.
    EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
}

// `named` is the text as the user reads it, quotes included, so a doubled backslash stands for one
// printed backslash: a newline in the argument must show as a backslash and an n.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArguments,
    testing::Values(
        Arguments{"None", {}, Request::Play, ""}, Arguments{"Help", {"--help"}, Request::Help, ""},
        Arguments{"Version", {"--version"}, Request::Version, ""},
        Arguments{"Unknown", {"--play"}, Request::Mistake, "\"--play\""},
        // Only the long forms, and only in full.
        Arguments{"ShortHelp", {"-h"}, Request::Mistake, "\"-h\""},
        Arguments{"ShortVersion", {"-V"}, Request::Mistake, "\"-V\""},
        Arguments{"Abbreviated", {"--vers"}, Request::Mistake, "\"--vers\""},
        Arguments{"InCapitals", {"--HELP"}, Request::Mistake, "\"--HELP\""},
        Arguments{"WithAValue", {"--help=all"}, Request::Mistake, "\"--help=all\""},
        Arguments{"WithoutDashes", {"help"}, Request::Mistake, "\"help\""},
        Arguments{"EndOfOptions", {"--"}, Request::Mistake, "\"--\""},
        Arguments{"Empty", {""}, Request::Mistake, "\"\""},
        // Shown escaped, so that it cannot break the line or drive the terminal.
        Arguments{"ControlCharacters",
                  {"--\x1b[2J\n\"\\"},
                  Request::Mistake,
                  "\"--\\x1b[2J\\n\\\"\\\\\""},
        Arguments{"ControlCharactersAfterHelp",
                  {"--help", "\x1b]2;\xc2\x9d"},
                  Request::Mistake,
                  "\"\\x1b]2;\\xc2\\x9d\" after --help"},
        Arguments{
            "SecondAfterHelp", {"--help", "extra"}, Request::Mistake, "\"extra\" after --help"},
        Arguments{"HelpAndVersion",
                  {"--help", "--version"},
                  Request::Mistake,
                  "\"--version\" after --help"},
        Arguments{"SecondAfterVersion",
                  {"--version", "--help"},
                  Request::Mistake,
                  "\"--help\" after --version"},
        // The first argument not taken is the one named.
        Arguments{"UnknownBeforeHelp", {"-x", "--help"}, Request::Mistake, "\"-x\""}),
    cases::byName);
