#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "ChildProcess.hpp"

// A program started in a WaylandSession; it is killed, with its process group, when this is
// destroyed.
class SessionProgram {
public:
    explicit SessionProgram(pid_t pid) : child(pid) {}
    SessionProgram(SessionProgram&& other) noexcept;
    SessionProgram& operator=(SessionProgram&&) = delete;
    SessionProgram(const SessionProgram&) = delete;
    SessionProgram& operator=(const SessionProgram&) = delete;
    ~SessionProgram();

    // Whether the program has not ended yet.
    bool isRunning();

    // The exit status, 128 + the signal for a program killed by one; nothing if the
    // program is still running after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // The exit status, once the program has ended.
    std::optional<int> exitStatus() const { return child.exitStatus(); }

private:
    ChildProcess child;
};
