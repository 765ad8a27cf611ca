#!/usr/bin/env bash
# Makes doc/screenshot.png from a real game: the launcher opens the built game in its xterm
# window on a private Xvfb at 96 dpi, arrow keys are pressed through XTest until the board
# holds a tile of three digits, and the window is captured as it then stands. The game
# seeds itself with the time, so every run plays another game. Run by hand; it needs
# Xvfb, xterm, xdotool and ImageMagick's import.
#
#   scripts/screenshot.sh [BUILD_DIR]    (default build)
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$(dirname "$0")/.."
build=${1:-build}
screenshot=doc/screenshot.png

for tool in Xvfb xterm xdotool import; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done
for program in tileslide tileslide-xterm; do
    [[ -x $build/$program ]] || die "no $build/$program; build first"
done

scratch=
xvfb=
launcher=
# shellcheck disable=SC2317 # run by the trap below, which shellcheck 0.9 does not follow
stop() {
    [[ -z $launcher ]] || kill "$launcher" 2>/dev/null || :
    [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || :
    wait
    [[ -z $scratch ]] || rm -rf "$scratch"
}
trap stop EXIT
scratch=$(mktemp -d)

# Xvfb writes its display number once it takes connections.
Xvfb -displayfd 3 -dpi 96 -screen 0 1366x768x24 -nolisten tcp 3>"$scratch/display" \
    >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [[ -s $scratch/display ]] && break
    sleep 0.1
done
[[ -s $scratch/display ]] || die "Xvfb did not come up"
DISPLAY=:$(<"$scratch/display")
export DISPLAY

# The launcher's xterm, first on PATH, keeps a log of what its terminal shows, which tells
# the script what the board holds.
log=$scratch/xterm.log
real_xterm=$(command -v xterm)
mkdir "$scratch/bin"
# shellcheck disable=SC2016 # the wrapper's own expansions, made when xterm is started
printf '#!/bin/sh\nexec "$REAL_XTERM" -l -lf "$XTERM_LOG" "$@"\n' >"$scratch/bin/xterm"
chmod +x "$scratch/bin/xterm"

# The largest tile of the last board in the log.
largestTile() {
    tr -d '\r' <"$log" | grep '^|' | tail -n 4 | grep -o '[0-9]\+' | sort -n | tail -n 1
}

# The game reads the keyboard state by polling, so each key is held long enough to be seen,
# then released before the next.
press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
    sleep 0.05
}

# A game can end before it makes a tile of three digits; then another one is started.
for game in 1 2 3 4 5; do
    rm -f "$log"
    PATH=$scratch/bin:$PATH REAL_XTERM=$real_xterm XTERM_LOG=$log "$build/tileslide-xterm" &
    launcher=$!
    window=$(xdotool search --sync --classname tileslide | head -n 1)
    xdotool windowfocus --sync "$window"
    while ! grep -q 'Game over' "$log" 2>/dev/null && ((${largest:-0} < 100)); do
        for key in Down Left Down Right; do
            press "$key"
        done
        sleep 0.1
        largest=$(largestTile || :)
    done
    if ((${largest:-0} >= 100)); then
        import -window "$window" -strip "$screenshot"
        echo "screenshot.sh: $screenshot made in game $game, largest tile $largest"
        exit 0
    fi
    kill "$launcher"
    wait "$launcher" || :
    launcher=
    largest=0
done
die "no game made a tile of three digits"
