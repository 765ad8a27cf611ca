/*
 * Prepares a log file's path, a copy of the guard library and an X resources file in one folder,
 * then offers them to xterm either as environment variables or as a wrapper script.
 */
#include "XtermLog.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ShellWords.hpp"

XtermLog::XtermLog(const std::string& folder, const std::string& name)
    : log(folder + "/" + name),
      guard(folder + "/xterm-log-guard.so"),
      resources(log + ".resources") {
    if (guard.find_first_of(" :") != std::string::npos) {
        throw std::invalid_argument("LD_PRELOAD cannot name " + guard +
                                    ": give TMPDIR a folder whose path has no space or colon");
    }
    if (!std::filesystem::exists(guard)) {
        std::filesystem::copy_file(TILESLIDE_XTERM_LOG_GUARD, guard);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // xterm reads it.
    std::ofstream(resources) << "*logging: true\n*logFile: " << log << "\n";
}

Environment XtermLog::variables() const {
    return {{"XENVIRONMENT", resources}, {"LD_PRELOAD", guard}};
}

std::string XtermLog::scriptRunning(const std::string& xterm) const {
    return "#!/bin/sh\nLD_PRELOAD=" + quotedForShell(guard) + " exec " + quotedForShell(xterm) +
           " -l -lf " + quotedForShell(log) + " \"$@\"\n";
}
