#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// What the desktop tests do with the programs they start.
namespace processes {

// The program's path in a folder of PATH; nothing when it is not there.
std::optional<std::string> findOnPath(const std::string& program);

// A status from waitpid as a shell gives it: the exit status, or 128 + the signal.
int exitStatusFrom(int waitStatus);

// Sends the signal to the process, or to its whole process group, and reaps it; one that
// has not ended within two seconds is killed.
void stopAndReap(pid_t pid, int signalNumber, bool wholeGroup = false);

}  // namespace processes
