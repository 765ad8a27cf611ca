/*
 * Runs a headless sway with XWayland in a temporary folder and starts programs inside that
 * session. start() writes sway's config, launches sway and reads the display names from a file
 * that the config's exec writes; the variables that run() and openKeyboard() pass on are complete
 * only after that. Those two and sway itself go through launch(), which forks, sends messages to a
 * log in the folder, changes user and execs. The destructor stops sway before it removes the
 * folder, logs included.
 */
#include "SwaySession.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "LastFailure.hpp"
#include "Processes.hpp"
#include "WaitUntil.hpp"

namespace {

using namespace std::chrono_literals;

// The user that programs run as when the test runs as root.
constexpr uid_t nobody = 65534;

// Gives an empty string while the file or the variable is not there yet, which start() relies on
// as it polls.
std::string valueIn(const std::string& environmentFile, const std::string& name) {
    std::ifstream variables(environmentFile);
    std::string line;
    while (std::getline(variables, line)) {
        // Matched only at the start of the line: a search for DISPLAY passes over
        // "WAYLAND_DISPLAY=wayland-1".
        if (line.rfind(name + "=", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace

std::unique_ptr<SwaySession> SwaySession::start(const std::string& virtualKeyboard) {
    for (const char* program : {"sway", "Xwayland", "xprop"}) {
        if (!processes::findOnPath(program)) {
            lastFailureOf<SwaySession>() =
                std::string(program) +
                " is not installed (Debian packages sway, xwayland and x11-utils)";
            return nullptr;
        }
    }
    char folder[] = "/tmp/tileslide-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        lastFailureOf<SwaySession>() = "cannot make a folder for sway";
        return nullptr;
    }
    const bool root = geteuid() == 0;
    // From here on an early return destroys the session, which removes the folder and stops sway
    // if it was launched.
    std::unique_ptr<SwaySession> session(
        new SwaySession(folder, root ? nobody : geteuid(), root ? nobody : getegid()));
    const std::string runtime = session->runtimeFolder();
    // The folder is opened for others to read, while the runtime folder stays its user's alone, as
    // XDG_RUNTIME_DIR requires.
    chmod(folder, 0755);
    mkdir(runtime.c_str(), 0700);
    if (chown(folder, session->user, session->group) != 0 ||
        chown(runtime.c_str(), session->user, session->group) != 0) {
        lastFailureOf<SwaySession>() = "cannot give the session's folder to its user";
        return nullptr;
    }
    if (!virtualKeyboard.empty()) {
        // Where the session's user can run it, as the build's own folder may not be.
        std::error_code failed;
        // The copy keeps the permission bits, so it can still be executed.
        if (!std::filesystem::copy_file(virtualKeyboard, session->keyboard(),
                                        std::filesystem::copy_options::overwrite_existing,
                                        failed)) {
            lastFailureOf<SwaySession>() =
                "cannot copy " + virtualKeyboard + " into the session's folder";
            return nullptr;
        }
    }
    const std::string environmentFile = session->home + "/session.env";
    // The stream is a temporary, so the file is closed and complete before sway is launched.
    std::ofstream(session->home + "/config") << "xwayland force\n"
                                             << "output HEADLESS-1 resolution 1024x768\n"
                                             << "exec env > " << environmentFile << "\n";

    session->sway = session->launch(
        {"sway", "--config", session->home + "/config"},
        {"PATH=" + processes::searchPath(), "HOME=" + session->home, "XDG_RUNTIME_DIR=" + runtime,
         "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    // The display numbers are known once sway runs the config's exec.
    waitUntil([&] { return !valueIn(environmentFile, "DISPLAY").empty(); }, 10s, 20ms);
    session->xDisplay = valueIn(environmentFile, "DISPLAY");
    session->wayland = valueIn(environmentFile, "WAYLAND_DISPLAY");
    session->swaySocket = valueIn(environmentFile, "SWAYSOCK");
    if (session->xDisplay.empty() || session->wayland.empty()) {
        lastFailureOf<SwaySession>() = "sway with XWayland did not come up within 10 s";
        return nullptr;
    }
    // XWayland takes clients before sway's window manager has started on it, and under
    // load sway 1.10 at times never showed a window mapped that early: no key reached it.
    if (!waitUntil([&] { return session->windowManagerStarted(); }, 30s, 20ms)) {
        lastFailureOf<SwaySession>() = "sway's X window manager did not start within 30 s";
        return nullptr;
    }
    return session;
}

bool SwaySession::showsAnX11Window() const {
    // The status is that of grep, the last in the pipe, so a swaymsg that fails counts as no
    // window shown.
    return succeeds("swaymsg -t get_tree -r | grep -q '\"shell\": \"xwayland\"'");
}

bool SwaySession::windowManagerStarted() const {
    // The window manager names a window of its own on the root window as it starts.
    return succeeds("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'");
}

// A line that takes over 10 s gives no status, which is unequal to 0, so it counts as failed. The
// temporary program is stopped and reaped on return, so that polling leaves none behind.
bool SwaySession::succeeds(const std::string& shellLine) const {
    return run({"sh", "-c", shellLine}).waitForExit(10s) == 0;
}

const std::string& SwaySession::whyNotStarted() {
    return lastFailureOf<SwaySession>();
}

SwaySession::SwaySession(std::string home, uid_t user, gid_t group)
    : home(std::move(home)), user(user), group(group) {}

SwaySession::~SwaySession() {
    if (sway > 0) {
        processes::stopAndReap(sway, SIGTERM, true);
    }
    std::error_code failed;
    if (std::filesystem::remove_all(home, failed) == static_cast<std::uintmax_t>(-1)) {
        lastFailureOf<SwaySession>() = "cannot remove " + home;
    }
}

// The caller must keep the result as long as the program is to run, as its destructor stops the
// program's whole group.
SessionProgram SwaySession::run(const std::vector<std::string>& command,
                                const Environment& environment) const {
    return SessionProgram(launch(command, environmentWith(environment)));
}

SessionKeyboard SwaySession::openKeyboard() const {
    int ends[2];
    // One two-way socket serves as both input and output of the keyboard program.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    // The keyboard's end is made its standard streams, which exec keeps open.
    const pid_t keyboardProgram = launch({keyboard(), "-"}, environmentWith({}), ends[1]);
    // While the test held a copy of this end, reading the other would never meet the end of file
    // once the keyboard program ends.
    close(ends[1]);
    return SessionKeyboard(SessionProgram(keyboardProgram), ends[0]);
}

std::string SwaySession::runtimeFolder() const {
    return home + "/runtime";
}

std::string SwaySession::keyboard() const {
    return home + "/tileslide-virtual-keyboard";
}

// The list is the program's whole environment: of the test's own variables only PATH is passed on,
// besides those the caller names.
std::vector<std::string> SwaySession::environmentWith(const Environment& environment) const {
    std::vector<std::string> variables = {"PATH=" + processes::searchPath(),
                                          "HOME=" + home,
                                          "XDG_RUNTIME_DIR=" + runtimeFolder(),
                                          "DISPLAY=" + xDisplay,
                                          "WAYLAND_DISPLAY=" + wayland,
                                          "SWAYSOCK=" + swaySocket,
                                          "LANG=C.UTF-8"};
    for (const auto& [name, value] : environment) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

// Returns once the child is forked, so later failures show only in its exit status: 126 when the
// folder, the user or the parent's death signal fails, 127 when exec does.
pid_t SwaySession::launch(const std::vector<std::string>& command,
                          const std::vector<std::string>& environment, int standardStreams) const {
    const std::vector<char*> argv = processes::execArguments(command);
    const std::vector<char*> envp = processes::execArguments(environment);
    // A command "/tmp/x/tool" logs to "tool.log"; for "sh" rfind gives npos, which + 1 wraps to 0,
    // so the whole word is kept.
    const std::string log =
        home + "/" + command.front().substr(command.front().rfind('/') + 1) + ".log";
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, numbered by the child's pid, lets stopAndReap() signal the program
        // and its children together.
        setpgid(0, 0);
        // Where the session's user can be: a terminal starts its shell in the folder it
        // was started in, and the test's own may be closed to that user.
        if (chdir(home.c_str()) != 0) {
            _exit(126);
        }
        const int devNull = open("/dev/null", O_RDWR);
        // Opened before the change of user, and appended to, as programs of the same name share
        // one log.
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(output, STDERR_FILENO);
        dup2(standardStreams >= 0 ? standardStreams : devNull, STDIN_FILENO);
        dup2(standardStreams >= 0 ? standardStreams : output, STDOUT_FILENO);
        // Must follow the dup2 calls, as it closes the descriptors they copy from.
        closefrom(STDERR_FILENO + 1);
        processes::restoreSignalsAsAShellLeavesThem();
        if (!takeOnItsUser()) {
            _exit(126);
        }
        // A test killed at its time limit runs no destructor: the session's programs end
        // with it, or else sway, XWayland, xterm and a polling game would run on for good.
        // Asked for after the change of user, which clears it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) {
            // If the test ended before prctl was called, no signal would come any more; a parent
            // other than the test shows that case.
            _exit(126);
        }
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

std::string SwaySession::messages() const {
    std::string all;
    DIR* folder = opendir(home.c_str());
    while (const dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0) {
            std::ifstream log(home + "/" + name);
            all +=
                "== " + name + "\n" +
                std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        }
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return all;
}

bool SwaySession::takeOnItsUser() const {
    // The groups go first: once setuid has given up root, the process may no longer change them.
    return geteuid() == user ||
           (setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0);
}

// Changes the calling process itself, for good: a root process cannot return to root afterwards.
// The variables stay set even when the change of user fails.
bool SwaySession::becomeOneOfItsPrograms() const {
    setenv("DISPLAY", xDisplay.c_str(), 1);
    setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
    return takeOnItsUser();
}
