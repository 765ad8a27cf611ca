#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChildProcess.hpp"
#include "Environment.hpp"
#include "GrowingText.hpp"

// A program run the way a person runs it from a terminal: standard input and output on a
// pseudo-terminal of its own, which is its controlling terminal, and standard error on a
// pipe that the test reads separately. Either standard stream can be sent elsewhere, as a
// shell's redirections do. The program leads a session of its own, and whatever it starts
// in that session ends with it. A terminal call that fails throws std::system_error naming
// the call and errno, which fails the test that made it.
class PtyProgram {
public:
    using Duration = std::chrono::milliseconds;

    // Where a standard stream leads. Each is meant for some of the three streams only, and
    // one given for another stream is refused.
    enum class Stream {
        Terminal,  // standard input and output
        // Standard output and error: read by the test, standard output as the terminal
        // would be.
        Pipe,
        // Standard output only: a pipe that holds a single page, 4 KiB, and that the
        // program's side finds non-blocking, as a parent may leave a pipe it shares.
        NonBlockingPipe,
        // Standard output only: a pipe that holds a single page, blocking as usual.
        SmallPipe,
        DevNull,  // standard input only
        DevFull,  // standard output and error: every write fails with ENOSPC
        Closed,
    };

    struct Options {
        // The X display to put in DISPLAY; none leaves DISPLAY unset.
        std::optional<std::string> display;
        // Whether the terminal echoes what is typed into it, as terminals do by default.
        bool echo = true;
        Stream input = Stream::Terminal;
        Stream output = Stream::Terminal;
        Stream error = Stream::Pipe;
        // Whether the terminal is the program's controlling terminal; without one, as
        // under setsid, it is only where its standard streams lead.
        bool controllingTerminal = true;
        // Whether SIGHUP is ignored, as nohup and a shell's disown leave it.
        bool hangUpIgnored = false;
        // Whether the program may leave core files, as a session may allow them: up to the
        // test's own hard limit. Otherwise its limit is 0.
        bool coreFilesAllowed = false;
        // Variables set on top of DISPLAY. WAYLAND_DISPLAY and XAUTHORITY are unset unless
        // they are named here.
        Environment environment;
    };

    PtyProgram(const std::string& path, const Options& options);
    // Runs the command, its program looked for on PATH, such as a shell given a line.
    // Throws std::invalid_argument for a stream given where it has no meaning.
    PtyProgram(const std::vector<std::string>& command, const Options& options);
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    // Kills the program if it is still running, and what it started in its session.
    ~PtyProgram();

    // What the program writes on standard output, read where the test reads it: on the
    // terminal (without the carriage returns it adds) or on the pipe.
    GrowingText& output() { return written; }

    bool isRunning();

    // The program's process number, which is its session's too.
    pid_t pid() const { return child.pid(); }

    // The exit status, 128 + the signal for a program killed by one; nothing if the
    // program is still running after the timeout.
    std::optional<int> waitForExit(Duration timeout);

    // Everything the program wrote on standard error so far.
    std::string errorOutput();

    // What the program's descriptor fd is open on, such as "/dev/null".
    std::string openFileOf(int fd) const;

    // A process of that name (its command name, as ps shows it) running in the program's
    // session, such as a game that a shell started; nothing when there is none.
    std::optional<pid_t> processNamed(const std::string& name) const;

    // Sends the signal to the program.
    void signal(int signalNumber);

    // Whether the program is stopped, as SIGSTOP or Ctrl-Z stops it.
    bool isStopped() const;

    // Bytes typed on the terminal's keyboard, as the terminal emulator would send them.
    void type(const std::string& bytes);

    // Gives the terminal the keyboard's focus, as a click on its window does: from then on,
    // the tests type the keys they press on the desktop into it too.
    void takeFocus() { focused = true; }
    bool hasFocus() const { return focused; }

    // Whether the terminal echoes what is typed into it, as its modes stand now.
    bool echoes() const;

    // What lies in the terminal's input, unread, for the next program on it (the shell).
    std::string unreadTerminalInput();

    // Whether the program itself is in the terminal's foreground, as a shell is once it has
    // the terminal back from the job it ran.
    bool inFront() const;

    // How many bytes typed into the terminal can be read there now, leaving them unread: in
    // canonical mode, those of the lines already ended. What is typed reaches it a moment
    // after type() returns.
    std::size_t readableTerminalInput() const;

    // Closes the terminal, as closing a terminal window does: it hangs up.
    void hangUp();

    // Fills the pipe of standard output from the test's side until it holds no more, so
    // that the program's next write waits; returns how many bytes of '#' went in ahead of
    // what the program writes next.
    std::size_t fillOutputPipe();

private:
    // Adds what the program wrote to text, waiting at most the given time for something;
    // false at the end of a pipe.
    bool readSome(std::string& text, Duration wait);

    // Answers each Primary Device Attributes query in what the program wrote to the
    // terminal, as a terminal emulator does: fish waits seconds for the answer before each
    // prompt.
    void answerDeviceAttributesQueries(std::string_view written);

    // Kills every process left in the program's session, such as a job it started.
    void killSession();

    // The processes in the program's session that have not ended, itself among them.
    std::vector<pid_t> sessionProcesses() const;

    ChildProcess child;
    int master = -1;
    int slave = -1;
    int outputFd = -1;  // where the program's standard output is read: the terminal or a pipe
    int errors = -1;
    bool focused = false;
    GrowingText written{[this](std::string& text, Duration wait) { return readSome(text, wait); }};
    // The last bytes written to the terminal, which may begin a query that the next read ends.
    std::string lastOutputBytes;
    std::string errorText;
};
