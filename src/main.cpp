#include <X11/Xlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "ConsoleController.hpp"
#include "SfmlNames.hpp"

namespace {

void explainMissingDisplay() {
    const char* name = XDisplayName(nullptr);
    std::cerr << "tileslide: cannot open the X display"
              << (name != nullptr && *name != '\0' ? std::string(" \"") + name + "\""
                                                   : std::string(" (DISPLAY is not set)"))
              << ": the arrow keys are read from the window system, so run tileslide from a"
                 " terminal on an X11 desktop, or set DISPLAY to a display you can reach."
              << std::endl;
}

// The terminal receives the same arrow keys that the game reads from the window system.
// Nothing reads them there, so they would reach the shell once the game is over.
void discardPendingTerminalInput() {
    if (isatty(STDIN_FILENO) != 0) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

}  // namespace

int main() {
    // SFML aborts the process when it cannot open the display, so look for it first.
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        explainMissingDisplay();
        return EXIT_FAILURE;
    }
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
    return EXIT_SUCCESS;
}
