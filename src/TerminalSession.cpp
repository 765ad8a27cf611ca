#include "TerminalSession.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool isClosed(int fd) {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

void reopenOnDevNull(int fd) {
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0 && devNull != fd) {
        dup2(devNull, fd);
        close(devNull);
    }
}

void writeToStandardError(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written > 0) {
            text += written;
            left -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

// Flushes the terminal's input with SIGTTOU blocked: should the game be moved to the
// background between the check and the flush, it is not stopped there.
void flushInputOf(int terminal) {
    sigset_t terminalOutput;
    sigset_t previous;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigprocmask(SIG_BLOCK, &terminalOutput, &previous);
    tcflush(terminal, TCIFLUSH);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool openStandardStreams() {
    // A closed standard stream would be taken over by the next descriptor opened, such as
    // the X connection: the banner would then be written into the X socket.
    const bool outputClosed = isClosed(STDOUT_FILENO);
    for (const int fd : {STDIN_FILENO, STDERR_FILENO}) {
        if (isClosed(fd)) {
            reopenOnDevNull(fd);
        }
    }
    if (outputClosed) {
        writeToStandardError(
            "tileslide: standard output is closed, so the board cannot be shown.\n");
        return false;
    }
    return true;
}

void failWritesToBrokenPipes() {
    // A disposition, not a handler. The program starts no other program, which would
    // inherit it.
    signal(SIGPIPE, SIG_IGN);
}

void discardTypedKeys() {
    const int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal >= 0) {
        // In the background, the keys belong to the program in front, such as the shell.
        if (tcgetpgrp(terminal) == getpgrp()) {
            flushInputOf(terminal);
        }
        close(terminal);
        return;
    }
    // No controlling terminal, as under setsid: the terminal is whatever the streams are.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isatty(fd) == 1) {
            flushInputOf(fd);
        }
    }
}

void leaveEarly(const char* line) {
    discardTypedKeys();
    writeToStandardError(line);
    writeToStandardError("\n");
    // Not exit(): the destructors it runs would talk to an X server or an output that has
    // already failed.
    _exit(EXIT_FAILURE);
}
