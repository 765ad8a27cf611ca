/*
 * Helpers for starting, watching and ending child processes. stopAndReap() polls statusOfEnded(),
 * which looks at a child's end without reaping it, so that the process number stays taken until
 * the final waitpid(). The others find programs on the search path and prepare arguments and
 * signals for an exec.
 */
#include "Processes.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

// The pointers lead into the strings of words, which must outlive them unchanged. The null at the
// end is what the exec functions stop at.
std::vector<char*> execArguments(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Blocked and ignored signals stay so across an exec, so a child would otherwise inherit them from
// the test.
void restoreSignalsAsAShellLeavesThem() {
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
    // After the command name, which may hold anything: state, parent, group, session,
    // terminal, the terminal's foreground group.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    ProcessState process;
    pid_t session = 0;
    int terminal = 0;
    fields >> process.state >> process.parent >> process.group >> session >> terminal >>
        process.foregroundGroup;
    return process;
}

std::optional<int> statusOfEnded(pid_t pid) {
    siginfo_t info{};
    // With WNOHANG, waitid() also succeeds while the child still runs, leaving si_pid at 0; hence
    // the second check.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid) {
        return std::nullopt;
    }
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void stopAndReap(pid_t pid, int signalNumber, bool wholeGroup) {
    // A negative number addresses the process group, so with wholeGroup the pid must be that of a
    // group's leader.
    const pid_t target = wholeGroup ? -pid : pid;
    kill(target, signalNumber);
    const bool ended =
        waitUntil([&] { return statusOfEnded(pid).has_value(); }, std::chrono::seconds(2));
    // Before the leader is reaped, while the group's number cannot be another's.
    if (wholeGroup || !ended) {
        // Sent to a group even when its leader has ended, for members that outlived the first
        // signal.
        kill(target, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
}

}  // namespace processes
