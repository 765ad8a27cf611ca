#pragma once

#include <string>

#include "Environment.hpp"

// The log that an xterm writes of everything its terminal shows (its -l and -lf), for a
// test that reads what an xterm window showed, with the guard that keeps a 32-bit xterm
// from adding its memory to the log (XtermLogGuard.cpp).
class XtermLog {
public:
    // The log at folder/name. The guard is copied into the folder, once for all the logs
    // there: the build's own folder may not be readable by the user that xterm runs as (a
    // checkout under /root), and a guard that the loader cannot open is named by it in
    // every line the terminal shows. Throws std::invalid_argument when the folder's path holds a
    // space or a colon: the loader splits LD_PRELOAD at both, and has no quoting.
    XtermLog(const std::string& folder, const std::string& name);

    // Where the log is written.
    const std::string& path() const { return log; }

    // The variables that make every xterm started with them log to path(): X resources
    // (XENVIRONMENT) and the guard (LD_PRELOAD).
    Environment variables() const;

    // A shell script that runs the xterm given with its arguments, logging to path() with
    // the guard: for a folder on PATH ahead of xterm's own, where XENVIRONMENT is a test's.
    std::string scriptRunning(const std::string& xterm) const;

private:
    std::string log;
    std::string guard;
    std::string resources;
};
