#pragma once

#include <string>

// The program's arguments. It plays with none; --help and --version, each alone, are
// answered without playing, and any other argument is answered as a mistake. Only these
// two long forms are taken, exactly as written: no short form and no abbreviation.
class CommandLine {
public:
    enum class Request {
        Play,
        Help,
        Version,
        Mistake,  // an argument the program does not take
    };

    // Reads the arguments as main receives them, the program's name first.
    CommandLine(int argc, const char* const argv[]);

    // What the arguments ask for.
    Request request() const;

    // For a mistake, the one line, without its newline, that names the first argument not
    // taken and points to --help; empty for any other request.
    std::string mistakeLine() const;

    // Answers a request other than Play, opening nothing: the usage, or the program's name
    // and version, on standard output, or the mistake's line on standard error. Returns the
    // status to exit with: 0, 1 when standard output cannot be written (after one line on
    // standard error that names the cause; for a pipe whose reader has left, only where
    // SIGPIPE is ignored, as main has it), 2 for a mistake.
    int answer(const std::string& version) const;

private:
    Request asked = Request::Play;
    // The first argument not taken, and the option before it, if there is one.
    std::string unexpected;
    std::string after;
};
