#pragma once

#include <string>
#include <vector>

#include "Environment.hpp"

// The compositor of a headless Wayland desktop: sway, or KWin with its setting for X11
// programs. Only how each is started and asked about its windows differs; the rest of the
// session, its user, folder, programs and log, is the same under both (WaylandSession).
class Compositor {
public:
    // sway, whose XWayland shows the keyboard state only to a focused X11 window.
    static Compositor sway();

    // KWin, with its Legacy X11 App Support (kwinrc's [Xwayland] XwaylandEavesdrops: None,
    // Modifiers, Combinations or All), which says what keys typed into a Wayland window it
    // passes on to XWayland too.
    static Compositor kwin(const std::string& eavesdrops);

    // Its name, as a message gives it.
    const std::string& name() const { return shownName; }

    // The programs it needs besides XWayland, and the Debian packages that have them.
    const std::vector<std::string>& programs() const { return needed; }
    const std::string& packages() const { return neededPackages; }

    // Writes its settings into the session's home folder, and gives the command that starts
    // it there: once its XWayland is up, it writes the variables of its programs, DISPLAY
    // among them, into environmentFile.
    std::vector<std::string> startIn(const std::string& home,
                                     const std::string& environmentFile) const;

    // The variables it needs itself, besides the session's own.
    const Environment& variables() const { return ownVariables; }

    // The variables beside DISPLAY and WAYLAND_DISPLAY that its programs need, such as
    // the socket that swaymsg asks sway through.
    const std::vector<std::string>& variablesOfItsPrograms() const { return programVariables; }

    // A shell line, run in the session, that succeeds once it shows a window of an X11
    // program, which it can then give the focus.
    const std::string& showsAnX11Window() const { return x11WindowShown; }

    // The command that closes the game's window as its title bar's button does; empty where
    // the tests know none.
    const std::vector<std::string>& closesTheGamesWindow() const { return closeCommand; }

private:
    enum class Kind { Sway, Kwin };
    explicit Compositor(Kind kind) : kind(kind) {}

    Kind kind;
    std::string shownName;
    std::vector<std::string> needed;
    std::string neededPackages;
    std::string eavesdrops;
    Environment ownVariables;
    std::vector<std::string> programVariables;
    std::string x11WindowShown;
    std::vector<std::string> closeCommand;
};
