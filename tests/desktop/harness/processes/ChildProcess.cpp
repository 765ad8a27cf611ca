/*
 * Polls a child without reaping it and remembers how it ended.
 */
#include "ChildProcess.hpp"

#include "Processes.hpp"

bool ChildProcess::isRunning() {
    if (!status) {
        status = processes::statusOfEnded(number);
    }
    return !status;
}
