#!/bin/sh
# How `make run` starts the game built in BUILD_DIR: in the terminal it was started from,
# unless that terminal is not an X11 window in a Wayland session, where the game would
# see no key; there it opens the game in an xterm window of its own, as the application
# menu's entry does.
#
#   desktop/play.sh BUILD_DIR
#
# The game reads the arrow keys from the window system, never from its terminal, so a
# terminal that echoes would show each key pressed (^[[C and the like) between the boards.
# The game leaves the terminal's modes alone, since without signal handlers of its own it
# could not put them back on every way out; this script turns the echo off around the
# game and puts the modes back however the game ends. make runs it with no shell between
# them: make, in front with it, waits for its child on Ctrl-C and Ctrl-\, so the player's
# shell takes the terminal back only once the modes are back.
set -eu
build=${1:?usage: play.sh BUILD_DIR}

# X11 terminals name their window in WINDOWID; a Wayland-native terminal names none, or
# one that the X server does not know.
inX11Terminal() {
    [ -n "${WINDOWID:-}" ] || return 1
    command -v xwininfo >/dev/null 2>&1 || return 0
    xwininfo -id "$WINDOWID" >/dev/null 2>&1
}

# Whether this script's process group is the one in front of its controlling terminal.
# Only that one may change the terminal's modes: from the background stty is stopped by
# SIGTTOU, and once let on, or with SIGTTOU ignored, it changes the modes of whatever is
# in front. /proc gives the terminal's foreground group, which sh cannot ask for.
inFrontOfTerminal() {
    stat=$(cat "/proc/$$/stat" 2>/dev/null) || return 1
    # After the command name, which may hold anything: state, parent, group, session,
    # terminal, the terminal's foreground group.
    # shellcheck disable=SC2086
    set -- ${stat##*') '}
    [ "$#" -ge 6 ] && [ "$3" = "$6" ]
}

# Called only by the traps that runWithoutEcho sets.
# shellcheck disable=SC2317
restoreModes() {
    if inFrontOfTerminal; then
        stty "$modes" </dev/tty 2>/dev/null || :
    fi
}

# Runs the command with the terminal's echo off when this script is in front of one, and
# passes its status on. A signal that this script gets itself, as the whole foreground
# group gets Ctrl-C, ends it too once the modes are back, so that make and the shell see
# the player's Ctrl-C rather than an error; a signal that ends the game alone gives
# 128 + its number, as a shell reports it.
runWithoutEcho() {
    if [ -t 0 ] && inFrontOfTerminal && modes=$( (stty -g </dev/tty) 2>/dev/null); then
        trap restoreModes EXIT
        for signal in HUP INT QUIT TERM; do
            # Without its EXIT trap too, mksh would run it on the way out and end with
            # its status instead of the signal.
            # shellcheck disable=SC2064
            trap "restoreModes; trap - EXIT $signal; kill -s $signal \$\$" "$signal"
        done
        stty -echo </dev/tty
    fi
    status=0
    "$@" || status=$?
    exit "$status"
}

if [ -n "${WAYLAND_DISPLAY:-}" ] && ! inX11Terminal; then
    echo "This terminal is not an X11 window, so tileslide opens in an xterm window of its own."
    # In this script's place: once the window is closed, nothing is left to play here.
    exec "$build/tileslide-xterm"
fi
runWithoutEcho "$build/tileslide"
