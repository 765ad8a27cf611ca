#include "PtyProgram.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Processes.hpp"
#include "WaitUntil.hpp"

namespace {

// The smallest pipe there is: a single page.
constexpr int pipePage = 4096;

// Whether standard output goes to a pipe that the test reads, rather than to the terminal or
// a file.
bool isOutputPipe(PtyProgram::Stream output) {
    using Stream = PtyProgram::Stream;
    return output == Stream::Pipe || output == Stream::SmallPipe ||
           output == Stream::NonBlockingPipe;
}

// Opens the file for the child to use as a standard stream; it never returns 0, 1 or 2
// while those are still open.
int openFile(const char* path) {
    return open(path, O_RDWR | O_CLOEXEC);
}

// A terminal call that fails leaves the terminal in modes the test did not ask for, such
// as echo still on, which a test would otherwise show only as stray keys or a long wait.
[[noreturn]] void throwTerminalCallFailed(const char* call) {
    const int error = errno;
    throw std::system_error(
        error, std::generic_category(),
        std::string(call) + " on the pseudo-terminal failed (errno " + std::to_string(error) + ")");
}

termios terminalModes(int terminal) {
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) {
        throwTerminalCallFailed("tcgetattr");
    }
    return modes;
}

void setTerminalModes(int terminal, const termios& modes) {
    if (tcsetattr(terminal, TCSANOW, &modes) != 0) {
        throwTerminalCallFailed("tcsetattr");
    }
}

// Throws std::invalid_argument unless the stream is one of those allowed for the named one.
void refuseUnless(std::initializer_list<PtyProgram::Stream> allowed, PtyProgram::Stream stream,
                  const char* name) {
    if (std::find(allowed.begin(), allowed.end(), stream) == allowed.end()) {
        throw std::invalid_argument(std::string("no such stream for standard ") + name);
    }
}

// Throws std::invalid_argument for a stream given where it has no meaning.
void refuseStreamsWithoutMeaning(const PtyProgram::Options& options) {
    using Stream = PtyProgram::Stream;
    refuseUnless({Stream::Terminal, Stream::DevNull, Stream::Closed}, options.input, "input");
    refuseUnless({Stream::Terminal, Stream::Pipe, Stream::NonBlockingPipe, Stream::SmallPipe,
                  Stream::DevFull, Stream::Closed},
                 options.output, "output");
    refuseUnless({Stream::Pipe, Stream::DevFull, Stream::Closed}, options.error, "error");
}

// Opens a pseudo-terminal, with echo as asked. The kernel's default settings are those of
// a new terminal: canonical input, echo, and newlines written as carriage return and
// newline.
void openTerminal(bool echo, int& master, int& slave) {
    winsize size{40, 100, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    if (!echo) {
        termios modes = terminalModes(slave);
        modes.c_lflag &= static_cast<tcflag_t>(~ECHO);
        setTerminalModes(slave, modes);
    }
}

// Makes the pipes of standard error and output, the latter as small and as blocking as the
// stream asks.
void makePipes(PtyProgram::Stream output, int errorPipe[2], int outputPipe[2]) {
    using Stream = PtyProgram::Stream;
    if (pipe2(errorPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the pipes for standard output and error");
    }
    const bool smallPipe = output == Stream::SmallPipe || output == Stream::NonBlockingPipe;
    if (smallPipe && fcntl(outputPipe[1], F_SETPIPE_SZ, pipePage) < 0) {
        throw std::runtime_error("cannot make the pipe of standard output small");
    }
    if (output == Stream::NonBlockingPipe) {
        fcntl(outputPipe[1], F_SETFL, fcntl(outputPipe[1], F_GETFL) | O_NONBLOCK);
    }
}

// In the child: its standard streams where the options lead them, and no other descriptor.
void connectStandardStreams(const PtyProgram::Options& options, int terminal, int outputPipe,
                            int errorPipe) {
    using Stream = PtyProgram::Stream;
    const int input = options.input == Stream::DevNull ? openFile("/dev/null") : terminal;
    const int standardOutput = isOutputPipe(options.output)        ? outputPipe
                               : options.output == Stream::DevFull ? openFile("/dev/full")
                                                                   : terminal;
    dup2(input, STDIN_FILENO);
    dup2(standardOutput, STDOUT_FILENO);
    dup2(options.error == Stream::DevFull ? openFile("/dev/full") : errorPipe, STDERR_FILENO);
    if (options.input == Stream::Closed) {
        close(STDIN_FILENO);
    }
    if (options.output == Stream::Closed) {
        close(STDOUT_FILENO);
    }
    if (options.error == Stream::Closed) {
        close(STDERR_FILENO);
    }
    closefrom(STDERR_FILENO + 1);
}

// In the child: its core file limit and SIGHUP as the options say.
void setLimitsAndSignals(const PtyProgram::Options& options) {
    // A program that a test ends with SIGABRT leaves no core file behind.
    rlimit coreFiles{0, 0};
    if (options.coreFilesAllowed) {
        getrlimit(RLIMIT_CORE, &coreFiles);
        coreFiles.rlim_cur = coreFiles.rlim_max;
    }
    setrlimit(RLIMIT_CORE, &coreFiles);
    ::signal(SIGHUP, options.hangUpIgnored ? SIG_IGN : SIG_DFL);
}

// In the child: DISPLAY as the options say, no WAYLAND_DISPLAY or XAUTHORITY, and the
// options' variables on top.
void setVariables(const PtyProgram::Options& options) {
    if (options.display) {
        setenv("DISPLAY", options.display->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
    for (const auto& [name, value] : options.environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

}  // namespace

PtyProgram::PtyProgram(const std::string& path, const Options& options)
    : PtyProgram(std::vector<std::string>{path}, options) {}

PtyProgram::PtyProgram(const std::vector<std::string>& command, const Options& options) {
    refuseStreamsWithoutMeaning(options);
    openTerminal(options.echo, master, slave);
    int errorPipe[2];
    int outputPipe[2];
    makePipes(options.output, errorPipe, outputPipe);
    const std::vector<char*> argv = processes::execArguments(command);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (options.controllingTerminal) {
            ioctl(slave, TIOCSCTTY, 0);
        }
        connectStandardStreams(options, slave, outputPipe[1], errorPipe[1]);
        processes::restoreSignalsAsAShellLeavesThem();
        setLimitsAndSignals(options);
        setVariables(options);
        execvp(argv.front(), argv.data());
        _exit(127);
    }
    child = ChildProcess(pid);
    close(errorPipe[1]);
    close(outputPipe[1]);
    errors = errorPipe[0];
    if (isOutputPipe(options.output)) {
        outputFd = outputPipe[0];
    } else {
        close(outputPipe[0]);
        outputFd = master;
    }
    fcntl(outputFd, F_SETFL, fcntl(outputFd, F_GETFL) | O_NONBLOCK);
    fcntl(errors, F_SETFL, fcntl(errors, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
    // The program, ended or not, is reaped only now: until then no new session can have
    // its number, and only its own processes are killed.
    killSession();
    if (isRunning()) {
        kill(child.pid(), SIGKILL);
    }
    waitpid(child.pid(), nullptr, 0);
    if (outputFd != master) {
        close(outputFd);
    }
    if (master >= 0) {
        close(master);
    }
    close(slave);
    close(errors);
}

void PtyProgram::killSession() {
    for (const pid_t process : sessionProcesses()) {
        kill(process, SIGKILL);
    }
}

std::vector<pid_t> PtyProgram::sessionProcesses() const {
    return processes::inSession(child.pid());
}

std::optional<pid_t> PtyProgram::processNamed(const std::string& name) const {
    for (const pid_t process : sessionProcesses()) {
        const auto state = processes::stateOf(process);
        if (state && state->command == name) {
            return process;
        }
    }
    return std::nullopt;
}

bool PtyProgram::readSome(std::string& text, Duration wait) {
    pollfd ready{outputFd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t count = read(outputFd, buffer, sizeof buffer);
    if (count < 0) {
        return errno == EAGAIN || errno == EINTR;
    }
    answerDeviceAttributesQueries(std::string_view(buffer, static_cast<std::size_t>(count)));
    // The terminal turns each newline into a carriage return and a newline.
    std::copy_if(buffer, buffer + count, std::back_inserter(text),
                 [](char ch) { return ch != '\r'; });
    return count > 0;
}

void PtyProgram::answerDeviceAttributesQueries(std::string_view written) {
    if (outputFd != master) {
        return;
    }
    // What a VT220 with colour answers, as xterm and most terminals do.
    constexpr std::string_view answer = "\x1b[?62;22c";
    const std::string seen = lastOutputBytes + std::string(written);
    for (const std::string_view query : {std::string_view("\x1b[c"), std::string_view("\x1b[0c")}) {
        for (auto at = seen.find(query); at != std::string::npos; at = seen.find(query, at + 1)) {
            // One that ended in the bytes kept from the last read has had its answer.
            if (at + query.size() > lastOutputBytes.size()) {
                type(std::string(answer));
            }
        }
    }
    // A query split between two reads is found whole in the next one.
    lastOutputBytes = seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 3));
}

bool PtyProgram::isRunning() {
    return child.isRunning();
}

std::optional<int> PtyProgram::waitForExit(Duration timeout) {
    waitUntil(
        [&] {
            if (!isRunning()) {
                return true;
            }
            // Read meanwhile, so that a program writing its last lines is never held up.
            written.readFor(Duration(10));
            return !isRunning();
        },
        timeout, Duration::zero());
    return child.exitStatus();
}

std::string PtyProgram::errorOutput() {
    char buffer[1024];
    ssize_t count = 0;
    while ((count = read(errors, buffer, sizeof buffer)) > 0) {
        errorText.append(buffer, static_cast<std::size_t>(count));
    }
    return errorText;
}

std::string PtyProgram::openFileOf(int fd) const {
    const std::string link = processes::descriptorPath(child.pid(), fd);
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length < 0 ? std::string("(closed)")
                      : std::string(target, static_cast<std::size_t>(length));
}

void PtyProgram::signal(int signalNumber) {
    kill(child.pid(), signalNumber);
}

bool PtyProgram::isStopped() const {
    const auto state = processes::stateOf(child.pid());
    return state && state->state == 'T';
}

void PtyProgram::hangUp() {
    if (outputFd == master) {
        outputFd = -1;
    }
    close(std::exchange(master, -1));
}

std::size_t PtyProgram::fillOutputPipe() {
    // A descriptor of the test's own, non-blocking without making the program's so.
    const std::string path = processes::descriptorPath(child.pid(), STDOUT_FILENO);
    const int pipe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) {
        throw std::runtime_error("cannot open the program's standard output at " + path);
    }
    std::size_t filled = 0;
    // Writes up to a page go in whole or not at all: end with single bytes.
    for (const std::size_t chunk : {std::size_t{256}, std::size_t{1}}) {
        const std::string filler(chunk, '#');
        while (write(pipe, filler.data(), chunk) == static_cast<ssize_t>(chunk)) {
            filled += chunk;
        }
    }
    close(pipe);
    return filled;
}

void PtyProgram::type(const std::string& bytes) {
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot type into the pseudo-terminal");
    }
}

bool PtyProgram::echoes() const {
    return (terminalModes(slave).c_lflag & ECHO) != 0;
}

bool PtyProgram::inFront() const {
    // Asked on the master's side: the terminal is not the test's own.
    return tcgetpgrp(master) == child.pid();
}

std::size_t PtyProgram::readableTerminalInput() const {
    int readable = 0;
    if (ioctl(slave, FIONREAD, &readable) != 0) {
        throwTerminalCallFailed("FIONREAD");
    }
    return static_cast<std::size_t>(readable);
}

std::string PtyProgram::unreadTerminalInput() {
    // Out of canonical mode even an unfinished line can be read, as a shell's line
    // editor reads it.
    termios modes = terminalModes(slave);
    modes.c_lflag &= static_cast<tcflag_t>(~ICANON);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    setTerminalModes(slave, modes);
    std::string unread;
    char buffer[1024];
    ssize_t count = 0;
    while ((count = read(slave, buffer, sizeof buffer)) > 0) {
        unread.append(buffer, static_cast<std::size_t>(count));
    }
    return unread;
}
