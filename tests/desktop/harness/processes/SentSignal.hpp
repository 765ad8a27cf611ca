#pragma once

// A signal that a test sends a program, as `kill PID`, a terminal or a session manager
// sends it: a row of a table of cases, named for the case.
struct SentSignal {
    const char* name;
    int number;
};
