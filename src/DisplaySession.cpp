#include "DisplaySession.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <SFML/System/Err.hpp>
#include <cstdio>
#include <cstdlib>
#include <streambuf>
#include <string>

#include "PrintableText.hpp"
#include "TerminalSession.hpp"

namespace {

// Once the game is over, a display that goes away takes nothing from it.
bool gameOver = false;

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Whether the game's terminal is an X11 window of this display: X11 terminals name their
// window in WINDOWID. A stale or foreign number names no window, which the server answers
// with an error, kept from Xlib's handler, which would end the program.
bool terminalIsAnX11Window(Display* display) {
    const char* windowId = std::getenv("WINDOWID");
    if (windowId == nullptr || *windowId == '\0') {
        return false;
    }
    char* end = nullptr;
    const unsigned long window = std::strtoul(windowId, &end, 10);
    if (*end != '\0' || window == 0) {
        return false;
    }
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found != 0;
}

// Under Wayland the window system gives the keyboard state only to X11 windows that have
// focus, and a Wayland-native terminal is not one; in an X11 terminal there is nothing to
// say.
void hintAtWayland(Display* display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0' && !terminalIsAnX11Window(display)) {
        std::fputs(
            "tileslide: this terminal is not an X11 window, and in a Wayland session the game"
            " sees the arrow keys only while one has focus: start tileslide from the"
            " application menu, or run it as xterm -e tileslide.\n",
            stderr);
    }
}

[[noreturn]] void leaveWithMissingDisplay() {
    const char* name = std::getenv("DISPLAY");
    std::string why;
    if (name == nullptr) {
        why = " (DISPLAY is not set)";
    } else if (*name == '\0') {
        why = " (DISPLAY is empty)";
    } else {
        why = " " + quoted(name) +
              ": either no X server is there, or it refused the connection (one that asks"
              " for authorization needs XAUTHORITY to name the file that holds its cookie)";
    }
    const std::string line =
        "tileslide: cannot open the X display" + why +
        "; the arrow keys are read from the window system, so run tileslide from a terminal"
        " on an X11 desktop, or set DISPLAY to a display you can reach.";
    leaveEarly(line.c_str());
}

// Xlib calls this when the connection to the X server breaks, and ends the program if it
// returns; its own handler would print its own message and leave the typed keys behind.
int leaveOnLostDisplay(Display* display) {
    if (gameOver) {
        // Not exit(): the destructors it runs would talk to the X server that is gone.
        _exit(EXIT_SUCCESS);
    }
    const std::string line = "tileslide: lost the connection to the X display " +
                             quoted(DisplayString(display)) +
                             ", so the arrow keys can no longer be read.";
    leaveEarly(line.c_str());
}

// SFML writes a line to its error stream and calls abort() when it cannot open its own
// connection, which a server at its limit of clients, or one shutting down, refuses even
// after the probe's was taken. While it lives, that line ends the program the way every
// other display failure does, once SFML's own line is out, so that the abort is never
// reached and no core is left. Nothing else is written there while the hold is made.
//
// It derives from std::streambuf because that is how SFML lets a program take its error
// stream.
class RefusedConnectionGuard : public std::streambuf {
public:
    explicit RefusedConnectionGuard(const std::string& display)
        : ourLine("tileslide: the X display " + quoted(display) +
                  " took one connection but refused the next (it may have reached its limit"
                  " of clients, or be shutting down), so the arrow keys cannot be read."),
          previous(sf::err().rdbuf(this)) {}
    RefusedConnectionGuard(const RefusedConnectionGuard&) = delete;
    RefusedConnectionGuard& operator=(const RefusedConnectionGuard&) = delete;
    ~RefusedConnectionGuard() override { sf::err().rdbuf(previous); }

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            sfmlLine.push_back(traits_type::to_char_type(ch));
            if (traits_type::to_char_type(ch) == '\n') {
                leave();
            }
        }
        return traits_type::not_eof(ch);
    }

    int sync() override {
        if (!sfmlLine.empty()) {
            leave();
        }
        return 0;
    }

private:
    [[noreturn]] void leave() {
        std::fputs(sfmlLine.c_str(), stderr);
        leaveEarly(ourLine.c_str());
    }

    const std::string ourLine;
    std::string sfmlLine;
    std::streambuf* previous;
};

}  // namespace

DisplaySession::DisplaySession() {
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        leaveWithMissingDisplay();
    }
    hintAtWayland(probe);
    XSetIOErrorHandler(leaveOnLostDisplay);
    // Without the hold, every key query opens and closes a connection of its own:
    // thousands a second in the game's busy poll, and a server with no other client resets
    // under it. The probe is closed only once SFML's connection is held, so that the server
    // never goes without a client.
    {
        RefusedConnectionGuard guard(DisplayString(probe));
        hold.emplace();
    }
    XCloseDisplay(probe);
}

DisplaySession::~DisplaySession() = default;

void DisplaySession::gameIsOver() {
    gameOver = true;
}
