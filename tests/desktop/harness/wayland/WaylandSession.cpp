#include "WaylandSession.hpp"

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

#include "KeyValueLines.hpp"
#include "LastFailure.hpp"
#include "Processes.hpp"
#include "WaitUntil.hpp"

namespace {

using namespace std::chrono_literals;

// The user that programs run as when the test runs as root.
constexpr uid_t nobody = 65534;

// How long a compositor may take to start XWayland: KWin, drawing with the CPU, takes
// seconds on a machine of two cores that other tests share.
constexpr auto comingUpTimeout = 60s;

// The folder of the X servers' sockets, as every Debian system makes it at boot: root's,
// open to all, sticky. In a fresh system where no boot made it, the XWayland of a session
// run as nobody would make it, and KWin 6 refuses one that is not sticky. Only root can
// make it so; an unprivileged test finds it as the system made it.
void makeTheX11SocketFolderAsTheSystemDoes() {
    if (geteuid() != 0) {
        return;
    }
    const char* folder = "/tmp/.X11-unix";
    mkdir(folder, 01777);
    struct stat made = {};
    if (stat(folder, &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == 0 &&
        (made.st_mode & 07777) != 01777) {
        chmod(folder, 01777);
    }
}

}  // namespace

std::unique_ptr<WaylandSession> WaylandSession::start(const Compositor& compositor,
                                                      const std::string& virtualKeyboard) {
    std::vector<std::string> programs = compositor.programs();
    programs.insert(programs.end(), {"Xwayland", "xprop"});
    for (const std::string& program : programs) {
        if (!processes::findOnPath(program)) {
            lastFailureOf<WaylandSession>() =
                program + " is not installed (Debian packages " + compositor.packages() + ")";
            return nullptr;
        }
    }
    std::string folder = "/tmp/tileslide-" + programs.front() + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        lastFailureOf<WaylandSession>() = "cannot make a folder for " + compositor.name();
        return nullptr;
    }
    makeTheX11SocketFolderAsTheSystemDoes();
    const bool root = geteuid() == 0;
    std::unique_ptr<WaylandSession> session(new WaylandSession(
        compositor, folder, root ? nobody : geteuid(), root ? nobody : getegid()));
    const std::string environmentFile = session->home + "/session.env";
    if (!session->prepareTheFolder(virtualKeyboard) ||
        !session->startTheCompositor(environmentFile) ||
        !session->takeTheVariablesOfItsPrograms(environmentFile)) {
        return nullptr;
    }
    // XWayland takes clients before the compositor's window manager has started on it,
    // and under load sway 1.10 at times never showed a window mapped that early: no key
    // reached it.
    if (!waitUntil([&] { return session->windowManagerStarted(); }, 30s, 20ms)) {
        lastFailureOf<WaylandSession>() =
            compositor.name() + "'s X window manager did not start within 30 s";
        return nullptr;
    }
    return session;
}

bool WaylandSession::prepareTheFolder(const std::string& virtualKeyboard) const {
    chmod(home.c_str(), 0755);
    mkdir(runtimeFolder().c_str(), 0700);
    if (!virtualKeyboard.empty()) {
        // Where the session's user can run it, as the build's own folder may not be.
        std::error_code failed;
        if (!std::filesystem::copy_file(virtualKeyboard, keyboard(),
                                        std::filesystem::copy_options::overwrite_existing,
                                        failed)) {
            lastFailureOf<WaylandSession>() =
                "cannot copy " + virtualKeyboard + " into the session's folder";
            return false;
        }
    }
    return true;
}

bool WaylandSession::startTheCompositor(const std::string& environmentFile) {
    std::vector<std::string> command = itsCompositor.startIn(home, environmentFile);
    if (!giveTheFolderToItsUser()) {
        lastFailureOf<WaylandSession>() = "cannot give the session's folder to its user";
        return false;
    }
    const auto program = runnable(command.front());
    if (!program) {
        lastFailureOf<WaylandSession>() =
            "cannot run " + command.front() + ", nor a copy of it without its capabilities";
        return false;
    }
    command.front() = *program;
    compositorProcess = launch(command, basicVariablesWith(itsCompositor.variables()));
    return true;
}

bool WaylandSession::takeTheVariablesOfItsPrograms(const std::string& environmentFile) {
    // The display numbers are known once the compositor has started its first program.
    waitUntil([&] { return !valueOfKeyIn(environmentFile, "DISPLAY").empty(); }, comingUpTimeout,
              20ms);
    std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY"};
    const auto& others = itsCompositor.variablesOfItsPrograms();
    names.insert(names.end(), others.begin(), others.end());
    for (const std::string& name : names) {
        const std::string value = valueOfKeyIn(environmentFile, name);
        if (value.empty()) {
            lastFailureOf<WaylandSession>() = itsCompositor.name() +
                                              " with XWayland did not come up within " +
                                              std::to_string(comingUpTimeout.count()) +
                                              " s; what the session wrote:\n" + messages();
            return false;
        }
        variablesOfItsPrograms.emplace_back(name, value);
    }
    return true;
}

bool WaylandSession::showsAnX11Window() const {
    return succeeds(itsCompositor.showsAnX11Window());
}

std::optional<std::string> WaylandSession::runnable(const std::string& program) const {
    const auto path = processes::findOnPath(program);
    if (!path || !execIsRefused(*path)) {
        return program;
    }
    // A plain copy carries no file capabilities. KWin's own Qt platform plugin loads only
    // into a program whose name ends with kwin_wayland.
    const std::string copy = home + "/bin/" + program;
    std::error_code failed;
    std::filesystem::create_directories(home + "/bin", failed);
    if (!std::filesystem::copy_file(*path, copy, failed) || !giveTheFolderToItsUser() ||
        execIsRefused(copy)) {
        return std::nullopt;
    }
    return copy;
}

bool WaylandSession::execIsRefused(const std::string& program) const {
    // The child tells why exec failed through a pipe that a successful exec closes.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        if (takeOnItsUser()) {
            execl(program.c_str(), program.c_str(), "--version", nullptr);
        }
        const int why = errno;
        static_cast<void>(write(ends[1], &why, sizeof why));
        _exit(127);
    }
    close(ends[1]);
    int why = 0;
    const bool failed = pid > 0 && read(ends[0], &why, sizeof why) == sizeof why;
    close(ends[0]);
    if (pid > 0) {
        processes::stopAndReap(pid, SIGKILL, false);
    }
    return failed && why == EPERM;
}

bool WaylandSession::giveTheFolderToItsUser() const {
    std::error_code failed;
    bool given = chown(home.c_str(), user, group) == 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, failed)) {
        given = given && lchown(entry.path().c_str(), user, group) == 0;
    }
    return given && !failed;
}

bool WaylandSession::windowManagerStarted() const {
    // The window manager names a window of its own on the root window as it starts.
    return succeeds("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'");
}

bool WaylandSession::succeeds(const std::string& shellLine) const {
    return run({"sh", "-c", shellLine}).waitForExit(10s) == 0;
}

const std::string& WaylandSession::whyNotStarted() {
    return lastFailureOf<WaylandSession>();
}

WaylandSession::WaylandSession(Compositor compositor, std::string home, uid_t user, gid_t group)
    : itsCompositor(std::move(compositor)), home(std::move(home)), user(user), group(group) {}

WaylandSession::~WaylandSession() {
    if (compositorProcess > 0) {
        processes::stopAndReap(compositorProcess, SIGTERM, true);
    }
    std::error_code failed;
    if (std::filesystem::remove_all(home, failed) == static_cast<std::uintmax_t>(-1)) {
        lastFailureOf<WaylandSession>() = "cannot remove " + home;
    }
}

SessionProgram WaylandSession::run(const std::vector<std::string>& command,
                                   const Environment& environment) const {
    return SessionProgram(launch(command, environmentWith(environment)));
}

SessionKeyboard WaylandSession::openKeyboard() const {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    // The keyboard's end is made its standard streams, which exec keeps open.
    const pid_t keyboardProgram = launch({keyboard(), "-"}, environmentWith({}), ends[1]);
    close(ends[1]);
    return SessionKeyboard(SessionProgram(keyboardProgram), ends[0]);
}

std::string WaylandSession::runtimeFolder() const {
    return home + "/runtime";
}

std::string WaylandSession::keyboard() const {
    return home + "/tileslide-virtual-keyboard";
}

std::vector<std::string> WaylandSession::environmentWith(const Environment& environment) const {
    Environment variables = {{"LANG", "C.UTF-8"}};
    variables.insert(variables.end(), variablesOfItsPrograms.begin(), variablesOfItsPrograms.end());
    variables.insert(variables.end(), environment.begin(), environment.end());
    return basicVariablesWith(variables);
}

std::vector<std::string> WaylandSession::basicVariablesWith(const Environment& environment) const {
    std::vector<std::string> variables = {"PATH=" + processes::searchPath(), "HOME=" + home,
                                          "XDG_RUNTIME_DIR=" + runtimeFolder()};
    for (const auto& [name, value] : environment) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

pid_t WaylandSession::launch(const std::vector<std::string>& command,
                             const std::vector<std::string>& environment,
                             int standardStreams) const {
    const std::vector<char*> argv = processes::execArguments(command);
    const std::vector<char*> envp = processes::execArguments(environment);
    const std::string log =
        home + "/" + command.front().substr(command.front().rfind('/') + 1) + ".log";
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // Where the session's user can be: a terminal starts its shell in the folder it
        // was started in, and the test's own may be closed to that user.
        if (chdir(home.c_str()) != 0) {
            _exit(126);
        }
        const int devNull = open("/dev/null", O_RDWR);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(output, STDERR_FILENO);
        dup2(standardStreams >= 0 ? standardStreams : devNull, STDIN_FILENO);
        dup2(standardStreams >= 0 ? standardStreams : output, STDOUT_FILENO);
        closefrom(STDERR_FILENO + 1);
        processes::restoreSignalsAsAShellLeavesThem();
        if (!takeOnItsUser()) {
            _exit(126);
        }
        // A test killed at its time limit runs no destructor: the session's programs end
        // with it, or else the compositor, XWayland, xterm and a polling game would run on
        // for good. Asked for after the change of user, which clears it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test) {
            _exit(126);
        }
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

std::string WaylandSession::messages() const {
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

bool WaylandSession::takeOnItsUser() const {
    return geteuid() == user ||
           (setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0);
}

bool WaylandSession::becomeOneOfItsPrograms() const {
    for (const auto& [name, value] : variablesOfItsPrograms) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
    return takeOnItsUser();
}
