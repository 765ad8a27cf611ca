/*
 * Finds programs, prepares what a forked child needs for exec, reads processes from /proc and ends
 * children. What /proc gives is a snapshot, so a process may be gone between being listed by
 * allProcesses() and being read by stateOf(). statusOfEnded() looks at a child without reaping it,
 * and stopAndReap() builds on that: it waits for the end, can still signal the group, and reaps
 * last.
 */
#include "Processes.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "WaitUntil.hpp"

namespace processes {

std::string searchPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
}

std::optional<std::string> findOnPath(const std::string& program) {
    std::istringstream directories(searchPath());
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        const std::string candidate = directory + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<char*> execArguments(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

void restoreSignalsAsAShellLeavesThem() {
    // Blocked and ignored signals stay so across exec, unlike handlers, so they have to be undone
    // in the child itself.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int reset : {SIGPIPE, SIGINT, SIGQUIT}) {
        signal(reset, SIG_DFL);
    }
}

std::optional<ProcessState> stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The command name stands between parentheses, and may hold anything, parentheses too;
    // after it: state, parent, group, session, terminal, the terminal's foreground group.
    const std::size_t nameStart = line.find('(') + 1;
    // The last parenthesis ends the name: "7 (a) b) S 1" gives the command "a) b" and the state S.
    const std::size_t nameEnd = line.rfind(')');
    ProcessState process;
    process.command = line.substr(nameStart, nameEnd - nameStart);
    std::istringstream fields(line.substr(nameEnd + 1));
    int terminal = 0;
    fields >> process.state >> process.parent >> process.group >> process.session >> terminal >>
        process.foregroundGroup;
    return process;
}

std::vector<pid_t> allProcesses() {
    std::vector<pid_t> found;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", unreadable)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

std::vector<pid_t> inSession(pid_t session) {
    std::vector<pid_t> found;
    for (const pid_t process : allProcesses()) {
        // Nothing here means that the process was gone after it was listed.
        const auto state = stateOf(process);
        // A zombie has ended; only its parent's wait is left.
        if (state && state->session == session && state->state != 'Z') {
            found.push_back(process);
        }
    }
    return found;
}

std::string descriptorPath(pid_t pid, int fd) {
    return "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
}

std::string coreFileLimitOf(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    const std::string name = "Max core file size";
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind(name, 0) == 0) {
            std::istringstream values(line.substr(name.size()));
            std::string soft;
            values >> soft;
            return soft;
        }
    }
    return "(none)";
}

std::optional<int> statusOfEnded(pid_t pid) {
    siginfo_t info{};
    // With WNOHANG the call also succeeds while the child runs, and si_pid is then 0; comparing it
    // with pid tells the two cases apart.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid) {
        return std::nullopt;
    }
    // Otherwise si_status is the signal: SIGKILL, which is 9, gives 137.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void stopAndReap(pid_t pid, int signalNumber, bool wholeGroup) {
    // A negative number makes kill() reach a process group, so the child must lead the group of
    // that number.
    const pid_t target = wholeGroup ? -pid : pid;
    kill(target, signalNumber);
    const bool ended =
        waitUntil([&] { return statusOfEnded(pid).has_value(); }, std::chrono::seconds(2));
    // Before the leader is reaped, while the group's number cannot be another's.
    if (wholeGroup || !ended) {
        // A group gets this even when its leader ended in time, as its other members may have
        // outlived the first signal.
        kill(target, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
}

}  // namespace processes
