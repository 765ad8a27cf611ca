#include "DisplaySession.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "PrintableText.hpp"
#include "RefusedConnectionGuard.hpp"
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

// Under Wayland, XWayland shows the keyboard state to X11 programs only while an X11 window
// has focus, and a Wayland-native terminal is not one. KDE Plasma's KWin may pass the arrows
// typed into Wayland windows on as well, by a setting of its own (on by default since
// Plasma 6) that the game cannot read, so the hint says what follows either way. In an X11
// terminal there is nothing to say.
void hintAtWayland(Display* display) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0' && !terminalIsAnX11Window(display)) {
        std::fputs(
            "tileslide: this terminal is not an X11 window, so in a Wayland session the game"
            " sees the arrow keys only while an X11 window has focus, unless KDE Plasma's"
            " Legacy X11 App Support passes them on: start tileslide from the application"
            " menu, or run it as xterm -e tileslide.\n",
            stderr);
    }
}

// Whether the server treats this connection as untrusted, as it treats the connections that
// ssh -X forwards: its SECURITY extension then answers every keyboard query with all keys up,
// and shows the connection none of its extensions but BIG-REQUESTS and XC-MISC. XKEYBOARD
// and XInputExtension are built into every X server of X.Org's, Xorg, Xvfb and XWayland
// among them, and cannot be turned off, so a connection that sees neither is one that the
// server hides them from.
bool connectionIsUntrusted(Display* display) {
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    return !XQueryExtension(display, "XKEYBOARD", &opcode, &firstEvent, &firstError) &&
           !XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError);
}

[[noreturn]] void leaveWithHiddenKeyboard(Display* display) {
    const std::string line =
        "tileslide: the X server of the display " + quoted(DisplayString(display)) +
        " hides the keyboard from untrusted connections, such as ssh -X makes, so the arrow"
        " keys cannot be read: connect with ssh -Y (trusted X forwarding), or play on that"
        " display's own desktop.";
    leaveEarly(line.c_str());
}

// How many screens the server of the display has, when the name asks for one of them
// (host:display.screen) and the server opens without it; nothing otherwise. Xlib refuses
// a screen that the server lacks just as it refuses a server that is not there.
std::optional<int> screensOfTheServerOf(const std::string& name) {
    const auto colon = name.rfind(':');
    const auto dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos) {
        return std::nullopt;
    }
    Display* server = XOpenDisplay(name.substr(0, dot).c_str());
    if (server == nullptr) {
        return std::nullopt;
    }
    const int screens = ScreenCount(server);
    XCloseDisplay(server);
    return screens;
}

// Why the display named could not be opened.
std::string whyTheDisplayDoesNotOpen(const std::string& name) {
    const auto screens = screensOfTheServerOf(name);
    if (screens) {
        const std::string numbered = *screens == 1
                                         ? "1 screen, numbered 0"
                                         : std::to_string(*screens) + " screens, numbered 0 to " +
                                               std::to_string(*screens - 1);
        return ": the X server is there, but it has no such screen (it has " + numbered + ")";
    }
    return ": either no X server is there, or it refused the connection (one that asks for"
           " authorization needs XAUTHORITY to name the file that holds its cookie)";
}

[[noreturn]] void leaveWithMissingDisplay() {
    const char* name = std::getenv("DISPLAY");
    std::string why;
    if (name == nullptr) {
        why = " (DISPLAY is not set)";
    } else if (*name == '\0') {
        why = " (DISPLAY is empty)";
    } else {
        why = " " + quoted(name) + whyTheDisplayDoesNotOpen(name);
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

}  // namespace

DisplaySession::DisplaySession() {
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        leaveWithMissingDisplay();
    }
    // Before the hint, which would tell of keys that this connection never sees.
    if (connectionIsUntrusted(probe)) {
        leaveWithHiddenKeyboard(probe);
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
