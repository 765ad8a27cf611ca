#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

// A program run the way a person runs it from a terminal: standard input and output on a
// pseudo-terminal of its own, standard error on a pipe that the test reads separately.
class PtyProgram {
public:
    using Duration = std::chrono::milliseconds;

    struct Options {
        // The X display to put in DISPLAY; none leaves DISPLAY unset.
        std::optional<std::string> display;
        // Whether the terminal echoes what is typed into it, as terminals do by default.
        bool echo = true;
    };

    PtyProgram(const std::string& path, const Options& options);
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    // Kills the program if it is still running.
    ~PtyProgram();

    // Waits for the next whole board block on the terminal; nothing if none comes in time.
    std::optional<std::string> nextBlock(Duration timeout);

    // Waits until the terminal output not yet taken starts with text; false if it does not
    // come in time.
    bool expectText(const std::string& text, Duration timeout);

    // Collects output for the given time, then takes everything not yet taken.
    std::string outputWithin(Duration time);

    bool isRunning();

    // The exit status, 128 + the signal for a program killed by one; nothing if the
    // program is still running after the timeout.
    std::optional<int> waitForExit(Duration timeout);

    // Everything the program wrote on standard error so far.
    std::string errorOutput();

    // Bytes typed on the terminal's keyboard, as the terminal emulator would send them.
    void type(const std::string& bytes);

    // What lies in the terminal's input, unread, for the next program on it (the shell).
    std::string unreadTerminalInput();

private:
    // Reads what is there, waiting at most the timeout for something; false on timeout.
    bool readSome(Duration timeout);

    pid_t pid = -1;
    int master = -1;
    int slave = -1;
    int errors = -1;
    std::optional<int> status;
    std::string pending;
    std::string errorText;
};
