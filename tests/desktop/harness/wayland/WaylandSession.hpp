#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Compositor.hpp"
#include "Environment.hpp"
#include "SessionKeyboard.hpp"
#include "SessionProgram.hpp"

// A headless Wayland desktop for one test: a compositor (sway or KWin) with XWayland, on
// no screen and with no input device, keys typed through the compositor by the program
// tileslide-virtual-keyboard. sway refuses to run as root, and KWin should not, so a test
// run as root runs the compositor as the user nobody, and XWayland then admits only that
// user's programs: everything started in the session runs as that user, and can reach
// only what it may read, such as the session's folder.
class WaylandSession {
public:
    // Starts the desktop, with the virtual keyboard program to type with, if any; nothing
    // when the compositor is not installed or does not come up.
    static std::unique_ptr<WaylandSession> start(const Compositor& compositor,
                                                 const std::string& virtualKeyboard = {});

    // Why the last start() gave nothing.
    static const std::string& whyNotStarted();

    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    // Ends the compositor, XWayland and the programs still running there, and removes the
    // folder.
    ~WaylandSession();

    const Compositor& compositor() const { return itsCompositor; }

    // A folder of the session's own that its programs can read and write.
    const std::string& folder() const { return home; }

    // Starts a program in the session, looked for on PATH, in the session's folder, with
    // the session's variables and the given ones; its standard input on /dev/null, its
    // output and errors kept in the folder as PROGRAM.log.
    SessionProgram run(const std::vector<std::string>& command,
                       const Environment& environment = {}) const;

    // The virtual keyboard, opened to type key after key, for a window of any kind, or each
    // held until an X11 program that polls the keyboard, as the game does, has seen it.
    SessionKeyboard openKeyboard() const;

    // Whether the compositor shows a window of an X11 program, which it can then give the
    // focus.
    bool showsAnX11Window() const;

    // What the compositor and the programs started in the session have written, program by
    // program.
    std::string messages() const;

    // Makes this process one of the session's programs, for good: it takes on the
    // session's user and its DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR. False when it
    // cannot change its user.
    bool becomeOneOfItsPrograms() const;

private:
    WaylandSession(Compositor compositor, std::string home, uid_t user, gid_t group);
    // The steps of start(), each false when it fails, with why in whyNotStarted(): the
    // folder made ready for the session's user, with its copy of the virtual keyboard; the
    // compositor started, writing the variables of its programs to the file; and those
    // variables read there once it has.
    bool prepareTheFolder(const std::string& virtualKeyboard) const;
    bool startTheCompositor(const std::string& environmentFile);
    bool takeTheVariablesOfItsPrograms(const std::string& environmentFile);
    // The program, or where exec refuses it for the file capabilities it carries (as in a
    // container), a copy without them in the session's folder, of the same name.
    std::optional<std::string> runnable(const std::string& program) const;
    // Whether exec of the program as the session's user fails with "Operation not
    // permitted".
    bool execIsRefused(const std::string& program) const;
    // Gives the session's folder and all in it to its user.
    bool giveTheFolderToItsUser() const;
    // Whether the compositor's X window manager runs on XWayland, so that X11 windows
    // mapped from now on are shown.
    bool windowManagerStarted() const;
    // Whether the shell line, run in the session, succeeds within 10 s.
    bool succeeds(const std::string& shellLine) const;
    // Takes on the session's user, if it is another one.
    bool takeOnItsUser() const;

    // The session's XDG_RUNTIME_DIR, where the compositor makes its Wayland socket.
    std::string runtimeFolder() const;
    // The session's copy of the virtual keyboard program.
    std::string keyboard() const;
    // The variables of a program in the session: the session's own, and those given.
    std::vector<std::string> environmentWith(const Environment& environment) const;
    // The variables that every program of the session gets, the compositor too (PATH, HOME
    // and XDG_RUNTIME_DIR), and those given, as exec takes them.
    std::vector<std::string> basicVariablesWith(const Environment& environment) const;
    // Starts the command with its standard input on /dev/null, or with both its standard
    // input and output on the descriptor given.
    pid_t launch(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, int standardStreams = -1) const;

    Compositor itsCompositor;
    std::string home;
    uid_t user;
    gid_t group;
    pid_t compositorProcess = -1;
    // The variables that the compositor gives its programs, DISPLAY and WAYLAND_DISPLAY
    // among them.
    Environment variablesOfItsPrograms;
};
