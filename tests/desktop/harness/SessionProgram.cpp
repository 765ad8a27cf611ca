#include "SessionProgram.hpp"

#include <signal.h>

#include <utility>

#include "Processes.hpp"
#include "WaitUntil.hpp"

SessionProgram::SessionProgram(SessionProgram&& other) noexcept
    : pid(std::exchange(other.pid, -1)), status(other.status) {}

SessionProgram::~SessionProgram() {
    // Reaped only now, so that the process group stopped is still the program's own.
    if (pid > 0) {
        processes::stopAndReap(pid, SIGTERM, true);
    }
}

bool SessionProgram::isRunning() {
    if (!status) {
        status = processes::statusOfEnded(pid);
    }
    return !status;
}

std::optional<int> SessionProgram::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil([&] { return !isRunning(); }, timeout);
    return status;
}
