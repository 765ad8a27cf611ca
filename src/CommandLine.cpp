/*
 * Sorts the arguments into one request at construction and answers it later with text and an exit
 * status. The constructor prints nothing; it only stores the words that mistakeLine() needs.
 * answer() sends the help and the version through show() to standard output, and a mistake's line
 * to standard error.
 */
#include "CommandLine.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ConsoleOutput.hpp"
#include "PrintableText.hpp"

namespace {

// As GNU programs end on an argument they do not take, apart from their other failures.
constexpr int mistakeStatus = 2;

const char* const usage =
    "Usage: tileslide [--help | --version]\n"
    "A sliding-tile number puzzle for the text console, on a board of 4 x 4 cells.\n"
    "\n"
    "Press an arrow key and every tile slides as far as it can that way; two equal\n"
    "tiles that meet merge into one tile of double value, and a new 2 appears on a\n"
    "random empty cell. The board is printed again after every move. The game is over\n"
    "when the board is full and no two neighbouring tiles are equal. Press Ctrl-C to\n"
    "leave early.\n"
    "\n"
    "The arrow keys are read from the X keyboard state, the whole display's, not from\n"
    "the terminal: play in a terminal window on an X11 desktop, or in a Wayland\n"
    "session in an X11 terminal such as xterm, kept in front.\n"
    "\n"
    "With no argument, tileslide plays one game. Its options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual page: man 6 tileslide\n";

// Writes the text to standard output the way the game writes its boards, and returns the
// status to exit with.
int show(const std::string& text) {
    // Takes over std::cout while it lives, so it must exist before the text is written; failure()
    // is read after the flush, once the write has been tried.
    ConsoleOutput output;
    std::cout << text << std::flush;
    const std::string failure = output.failure();
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", ConsoleOutput::failureLine(failure).c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const argv[]) {
    // Also covers an argc of 0, where argv[1] must not be read.
    if (argc < 2) {
        return;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "--version") {
        asked = first == "--help" ? Request::Help : Request::Version;
        if (argc == 2) {
            return;
        }
        // For --help --version, after becomes --help and unexpected --version; the Help set above
        // is overwritten below.
        after = first;
        unexpected = argv[2];
    } else {
        unexpected = first;
    }
    // Reached by an unknown first argument, or by anything that follows a known option.
    asked = Request::Mistake;
}

CommandLine::Request CommandLine::request() const {
    return asked;
}

std::string CommandLine::mistakeLine() const {
    if (asked != Request::Mistake) {
        return std::string();
    }
    // An empty after means that the very first argument was unknown: -h gives unknown argument
    // "-h".
    const std::string what = after.empty()
                                 ? "unknown argument " + quoted(unexpected)
                                 : "extra argument " + quoted(unexpected) + " after " + after;
    return "tileslide: " + what +
           "; tileslide plays with no argument, and takes --help or --version alone (see"
           " tileslide --help).";
}

int CommandLine::answer(const std::string& version) const {
    switch (asked) {
        case Request::Help:
            return show(usage);
        case Request::Version:
            return show("tileslide " + version + "\n");
        case Request::Mistake:
            std::fprintf(stderr, "%s\n", mistakeLine().c_str());
            return mistakeStatus;
        // Play has nothing to answer, so nothing is written and the status is 0.
        case Request::Play:
            break;
    }
    return EXIT_SUCCESS;
}
