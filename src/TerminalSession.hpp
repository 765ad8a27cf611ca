#pragma once

// The standard streams and the terminal that the game is started on, as a shell, a pipe, a
// service or a closed terminal window leave them. The game reads its keys from the window
// system, but the terminal gets them too; and wherever its output leads, a board that
// cannot be shown ends the game.

// Makes a write to a pipe or a socket whose reader has left fail with EPIPE, instead of
// killing the program with SIGPIPE, so that the failure can be told: on standard output,
// on standard error and on the X connection, for the whole run.
void failWritesToBrokenPipes();

// Makes the standard streams safe to use: a closed standard input or standard error is
// reopened on /dev/null. False, after one line on standard error, when standard output is
// closed: there is nothing to play on.
bool openStandardStreams();

// Discards the keys typed into the game's terminal and not read, which would otherwise
// reach the shell: on the controlling terminal while the game is in its foreground, or,
// without one, on whichever standard stream is a terminal.
void discardTypedKeys();

// The one way of leaving before the game is over: discards the typed keys, writes the line
// (ended by a newline) to standard error and ends the program with status 1, running no
// destructor.
[[noreturn]] void leaveEarly(const char* line);
