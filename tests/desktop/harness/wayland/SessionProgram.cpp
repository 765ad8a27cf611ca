#include "SessionProgram.hpp"

#include <signal.h>

#include <utility>

#include "Processes.hpp"
#include "WaitUntil.hpp"

SessionProgram::SessionProgram(SessionProgram&& other) noexcept
    : child(std::exchange(other.child, ChildProcess())) {}

SessionProgram::~SessionProgram() {
    // Reaped only now, so that the process group stopped is still the program's own.
    if (child.pid() > 0) {
        processes::stopAndReap(child.pid(), SIGTERM, true);
    }
}

bool SessionProgram::isRunning() {
    return child.isRunning();
}

std::optional<int> SessionProgram::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil([&] { return !isRunning(); }, timeout);
    return child.exitStatus();
}
