#include <X11/Xlib.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "ConsoleController.hpp"
#include "ConsoleOutput.hpp"
#include "SfmlNames.hpp"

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

// A closed standard stream would be taken over by the next descriptor opened, such as the
// X connection: the banner would then be written into the X socket. Standard input, which
// the game never reads, and standard error are reopened on /dev/null; without standard
// output there is nothing to play on. False when standard output is closed.
bool openStandardStreams() {
    const bool outputClosed = isClosed(STDOUT_FILENO);
    for (const int fd : {STDIN_FILENO, STDERR_FILENO}) {
        if (isClosed(fd)) {
            reopenOnDevNull(fd);
        }
    }
    if (outputClosed) {
        std::cerr << "tileslide: standard output is closed, so the board cannot be shown."
                  << std::endl;
    }
    return !outputClosed;
}

// The terminal window receives the same arrow keys that the game reads from the window
// system. Nothing reads them there, so they would reach the shell once the game is over,
// whatever standard input is.
void discardPendingTerminalInput() {
    const int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal >= 0) {
        tcflush(terminal, TCIFLUSH);
        close(terminal);
    }
}

// Under Wayland the window system gives the keyboard state only to X11 windows that have
// focus, and a Wayland-native terminal is not one.
void hintAtWayland() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0') {
        std::cerr << "tileslide: this is a Wayland session, where the game sees the arrow keys"
                     " only while an X11 window has focus: run it in an X11 terminal such as"
                     " xterm and keep that window in front, or choose an X11 session at login."
                  << std::endl;
    }
}

void explainMissingDisplay() {
    const char* name = XDisplayName(nullptr);
    const bool named = name != nullptr && *name != '\0';
    std::cerr << "tileslide: cannot open the X display"
              << (named ? std::string(" \"") + name +
                              "\": either no X server is there, or it refused the connection"
                              " (one that asks for authorization needs XAUTHORITY to name the"
                              " file that holds its cookie)"
                        : std::string(" (DISPLAY is not set)"))
              << "; the arrow keys are read from the window system, so run tileslide from a"
                 " terminal on an X11 desktop, or set DISPLAY to a display you can reach."
              << std::endl;
}

// Xlib calls this when the connection to the X server breaks, and ends the program if it
// returns; its own handler would print its own message and leave the typed keys behind.
int leaveOnLostDisplay(Display* display) {
    discardPendingTerminalInput();
    std::cout.flush();
    std::cerr << "tileslide: lost the connection to the X display \"" << DisplayString(display)
              << "\", so the arrow keys can no longer be read." << std::endl;
    // Not exit(): the destructors it runs would talk to the X server that is gone.
    _exit(EXIT_FAILURE);
}

}  // namespace

int main() {
    if (!openStandardStreams()) {
        return EXIT_FAILURE;
    }
    ConsoleOutput output;
    hintAtWayland();

    // SFML aborts the process when it cannot open the display, so look for it first.
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        explainMissingDisplay();
        return EXIT_FAILURE;
    }
    XSetIOErrorHandler(leaveOnLostDisplay);
    // Without the hold, every key query opens and closes a connection of its own:
    // thousands a second in the game's busy poll, and a server with no other client resets
    // under it. The probe is closed only once SFML's connection is held, so that the server
    // never goes without a client.
    const kbdh::DisplayConnectionHold displayConnectionHold;
    XCloseDisplay(probe);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ConsoleController controller;
    controller.run();
    discardPendingTerminalInput();

    std::cout.flush();
    if (const std::string failure = output.failure(); !failure.empty()) {
        std::cerr << "tileslide: cannot write to standard output: " << failure << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
