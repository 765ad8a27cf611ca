#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// What the desktop tests do with the programs they start.
namespace processes {

// The folders that programs are looked for in: PATH, or the usual ones when it is unset.
std::string searchPath();

// The program's path in a folder of the search path; nothing when it is not there.
std::optional<std::string> findOnPath(const std::string& program);

// The words as exec takes them: pointers into the strings, ended by a null pointer. The
// strings must outlive the pointers.
std::vector<char*> execArguments(const std::vector<std::string>& words);

// In a child about to exec: no signal blocked, and SIGPIPE and the signals of Ctrl-C and
// Ctrl-\ at their defaults, as an interactive shell starts a program, whatever the test
// runner set for itself (run in the background of a script, it has the two ignored).
void restoreSignalsAsAShellLeavesThem();

// A process as /proc shows it: its state ('R', 'S', 'T' when stopped, 'Z' once ended and
// not yet reaped), its parent, its group, its session, the group in front of its
// terminal, and its command name, as ps shows it.
struct ProcessState {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    pid_t foregroundGroup = 0;
    std::string command;
};

// The process's state; nothing once it is gone.
std::optional<ProcessState> stateOf(pid_t pid);

// Every process there is, as /proc lists them.
std::vector<pid_t> allProcesses();

// The processes of the session that have not ended, its leader among them while it runs.
std::vector<pid_t> inSession(pid_t session);

// The path of what the process's descriptor is open on, as /proc names it; a program of
// the same user can open it there, whatever the process's own mode.
std::string descriptorPath(pid_t pid, int fd);

// The soft limit on the size of the process's core files, as /proc shows it: a number of
// bytes, or "unlimited"; "(none)" when /proc shows none.
std::string coreFileLimitOf(pid_t pid);

// The status of a child that has ended, as a shell gives it: the exit status, or 128 + the
// signal; nothing while it runs. The child is left a zombie, unreaped: until then its number stays
// its own, and is neither a new process's nor a new process group's or session's.
std::optional<int> statusOfEnded(pid_t pid);

// Sends the signal to the process, or to its whole process group, and reaps it; one that
// has not ended within two seconds is killed.
void stopAndReap(pid_t pid, int signalNumber, bool wholeGroup = false);

}  // namespace processes
