/*
 * Starts Xvfb as a child process, learns its display number through a pipe and owns the process
 * until it is killed or the object is destroyed. A pid of -1 marks an object that owns no server,
 * which makes kill(), freeze() and the destructor do nothing. When start() fails, it leaves the
 * reason where whyNotStarted() reads it.
 */
#include "XvfbServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "LastFailure.hpp"
#include "Processes.hpp"

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::optional<std::string> readDisplayNumber(int fd, int timeoutMs) {
    // The timeout applies to each wait for a character, not to the whole number. Only a newline
    // completes it: digits cut short by a timeout or by the end of the pipe give nothing.
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, timeoutMs) > 0) {
        char ch = 0;
        if (read(fd, &ch, 1) != 1) {
            break;
        }
        if (ch == '\n') {
            return number;
        }
        number += ch;
    }
    return std::nullopt;
}

}  // namespace

std::optional<XvfbServer> XvfbServer::start(const std::vector<std::string>& arguments) {
    const auto xvfb = processes::findOnPath("Xvfb");
    if (!xvfb) {
        lastFailureOf<XvfbServer>() = "Xvfb is not installed (Debian package xvfb)";
        return std::nullopt;
    }
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        lastFailureOf<XvfbServer>() = "cannot make a pipe for Xvfb";
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = dup(displayPipe[1]);  // without close-on-exec, for Xvfb to write to
        const std::string fdText = std::to_string(fd);
        const int devNull = open("/dev/null", O_RDWR);
        // Xvfb gets no terminal input and its messages are dropped; the display number has its own
        // descriptor, so it is not lost with them.
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fdText, "-nolisten",
                                          "tcp",  "-screen",    "0",    "640x480x24"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        execv(xvfb->c_str(), processes::execArguments(words).data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers that the
        // child copied from the test process.
        _exit(127);
    }
    // The parent must drop its write end before reading: otherwise the pipe would never report its
    // end, and an Xvfb that dies early would be noticed only after the timeout.
    close(displayPipe[1]);
    const auto number = readDisplayNumber(displayPipe[0], 10000);
    close(displayPipe[0]);
    if (!number || number->empty()) {
        processes::stopAndReap(pid, SIGTERM);
        lastFailureOf<XvfbServer>() = "Xvfb did not come up within 10 s";
        return std::nullopt;
    }
    return XvfbServer(pid, ":" + *number);
}

const std::string& XvfbServer::whyNotStarted() {
    return lastFailureOf<XvfbServer>();
}

XvfbServer::XvfbServer(pid_t pid, std::string displayName)
    : pid(pid), displayName(std::move(displayName)) {}

// The source is left with -1, so its destructor does not stop the server that has just moved here.
XvfbServer::XvfbServer(XvfbServer&& other) noexcept
    : pid(std::exchange(other.pid, -1)), displayName(std::move(other.displayName)) {}

XvfbServer& XvfbServer::operator=(XvfbServer&& other) noexcept {
    // The server this one held stops with the other.
    std::swap(pid, other.pid);
    std::swap(displayName, other.displayName);
    return *this;
}

void XvfbServer::kill() {
    if (pid > 0) {
        // The pid is cleared as the server is reaped, since the system may give that number to
        // another process, which the destructor would then signal.
        processes::stopAndReap(std::exchange(pid, -1), SIGKILL);
    }
}

void XvfbServer::freeze() {
    if (pid > 0) {
        ::kill(pid, SIGSTOP);
    }
}

XvfbServer::~XvfbServer() {
    if (pid > 0) {
        // A stopped server would take the TERM only once continued.
        ::kill(pid, SIGCONT);
        processes::stopAndReap(pid, SIGTERM);
    }
}
