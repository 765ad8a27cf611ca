#pragma once

#include <sys/types.h>

#include <optional>

// A process that the test started, known by its number: whether it has ended, and how. It
// is left unreaped, to its owner: until then its number stays its own, and is neither a
// new process's nor a new process group's or session's.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid = -1) : number(pid) {}

    pid_t pid() const { return number; }

    // Whether the process has not ended yet.
    bool isRunning();

    // The exit status, 128 + the signal for a process killed by one; nothing until the
    // process has been seen to end.
    std::optional<int> exitStatus() const { return status; }

private:
    pid_t number;
    std::optional<int> status;
};
