#!/bin/sh
# How `make run` starts the game built in BUILD_DIR: in the terminal it was started from,
# unless that terminal is not an X11 window in a Wayland session, where the game would
# see no key; there it opens the game in an xterm window of its own, as the application
# menu's entry does.
#
#   scripts/play.sh BUILD_DIR
set -eu
build=${1:?usage: play.sh BUILD_DIR}

# X11 terminals name their window in WINDOWID; a Wayland-native terminal names none, or
# one that the X server does not know.
inX11Terminal() {
    [ -n "${WINDOWID:-}" ] || return 1
    command -v xwininfo >/dev/null 2>&1 || return 0
    xwininfo -id "$WINDOWID" >/dev/null 2>&1
}

if [ -n "${WAYLAND_DISPLAY:-}" ] && ! inX11Terminal; then
    echo "This terminal is not an X11 window, so tileslide opens in an xterm window of its own."
    exec "$build/tileslide-xterm"
fi
exec "$build/tileslide"
