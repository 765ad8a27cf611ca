#!/bin/bash
# Runs the desktop tests (X11 and Wayland) again and again beside twice as many busy loops
# as there are cores, as on a shared CI machine, and stops at the first failing run with
# its log. By hand only: it measures how the tests stand up to load, it is not a test.
#
#   scripts/test-under-load.sh [BUILD_DIR [RUNS]]     (defaults: build, 3)
set -euo pipefail

build=${1:-build}
runs=${2:-3}
case $runs in
'' | *[!0-9]* | 0)
    echo "usage: test-under-load.sh [BUILD_DIR [RUNS]]   (RUNS at least 1)" >&2
    exit 2
    ;;
esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "test-under-load.sh: no tests built in $build (run make build first)" >&2
    exit 2
fi

loops=$((2 * $(nproc)))
log=$(mktemp)
busy=()
tests=
stopLoad() {
    if [ -n "$tests" ]; then
        kill "$tests" 2>/dev/null || true
    fi
    if [ "${#busy[@]}" -gt 0 ]; then
        kill "${busy[@]}" 2>/dev/null || true
        wait "${busy[@]}" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap stopLoad EXIT
trap 'exit 130' INT TERM HUP

for _ in $(seq "$loops"); do
    (while :; do :; done) &
    busy+=("$!")
done

passed=0
for run in $(seq "$runs"); do
    # In the background, so that a signal ends the wait at once and the trap runs.
    ctest --test-dir "$build" -L desktop --output-on-failure >"$log" 2>&1 &
    tests=$!
    if ! wait "$tests"; then
        cat "$log"
        echo "desktop tests under $loops busy loops: run $run of $runs failed, after $passed passed"
        exit 1
    fi
    tests=
    passed=$((passed + 1))
    echo "run $run of $runs: $(grep -E 'tests passed' "$log")"
done
echo "desktop tests under $loops busy loops: $passed of $runs runs passed in a row"
