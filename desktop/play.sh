#!/bin/sh
# How `make run` starts the game built in BUILD_DIR: in the terminal it was started from,
# unless that terminal is not an X11 window in a Wayland session, where the game would
# see no key; there it opens the game in an xterm window of its own, as the application
# menu's entry does.
#
#   desktop/play.sh BUILD_DIR
#
# The game reads the arrow keys from the window system, never from its terminal. So a
# terminal that echoes would show each key pressed (^[[C and the like) between the boards.
# The game leaves the terminal's modes alone: it has no signal handlers, so it could not
# put them back on every way out. This script turns the echo off around the game. However
# the game ends, the script then discards what was typed meanwhile and puts the modes
# back. Killed itself by SIGKILL, it can do neither, and the game ends with it.
#
# make runs this script with no shell between them. make stays in front with it and waits
# for its child on Ctrl-C and Ctrl-\. So the player's shell takes the terminal back only
# once the modes are back.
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

# Discards what was typed into the terminal and is still unread. The game does so as it
# ends, but a game killed by a signal cannot, and a line typed unseen while it ran would
# run at the shell's prompt. Only from the terminal's foreground group, checked as the
# flush is made: from the background it would discard what was typed for the program in
# front. SIGTTOU is ignored so that a script sent to the background in between is not
# stopped. perl's POSIX module, which every Debian and Ubuntu system has (perl-base is
# essential), is the tool at hand that flushes a terminal; without perl nothing is
# discarded.
# shellcheck disable=SC2317
discardTypedInput() {
    perl -MPOSIX -e '$SIG{TTOU} = "IGNORE"; tcflush(0, TCIFLUSH) if tcgetpgrp(0) == getpgrp()' \
        2>/dev/null </dev/tty || :
}

# Called only by the traps that runWithoutEcho sets. The modes go back before the flush:
# a key typed in between is then shown and discarded, never left for the shell unseen.
# shellcheck disable=SC2317
giveTheTerminalBack() {
    if inFrontOfTerminal; then
        stty "$modes" 2>/dev/null </dev/tty || :
    fi
    discardTypedInput
}

# Runs the command with the terminal's echo off when this script is in front of one, and
# passes its status on. When the command ends, what was typed meanwhile is discarded, and
# the modes are put back if the script is still in front. A signal that this script gets
# itself, as the whole foreground group gets Ctrl-C, ends it too once the modes are back.
# So make and the shell see the player's Ctrl-C rather than an error. A signal that ends
# the game alone gives 128 + its number, as a shell reports it.
runWithoutEcho() {
    if [ -t 0 ] && inFrontOfTerminal && modes=$( (stty -g </dev/tty) 2>/dev/null); then
        trap giveTheTerminalBack EXIT
        for signal in HUP INT QUIT TERM; do
            # Without its EXIT trap too, mksh would run it on the way out and end with
            # its status instead of the signal.
            # shellcheck disable=SC2064
            trap "giveTheTerminalBack; trap - EXIT $signal; kill -s $signal \$\$" "$signal"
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
# The game ends with this script, however the script ends: with the kernel's parent-death
# signal, which setpriv sets before it becomes the game, a kill -9 of the script ends it
# too, where it would otherwise play on, orphaned, under the shell's prompt. KILL rather
# than TERM: a game stopped by Ctrl-Z would get a TERM only once continued. The signal comes
# when the thread that started the game ends, which in a shell is the shell itself.
# Without setpriv (util-linux, essential on Debian) the game runs as it is.
if command -v setpriv >/dev/null 2>&1; then
    runWithoutEcho setpriv --pdeathsig KILL -- "$build/tileslide"
else
    runWithoutEcho "$build/tileslide"
fi
