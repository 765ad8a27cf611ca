#!/usr/bin/env bash
# Runs the desktop tests (X11 and Wayland) again and again beside twice as many busy loops
# as there are cores, as on a shared CI machine, and stops at the first failing run with
# its log. By hand only: it measures how the tests stand up to load, it is not a test.
#
#   scripts/test-under-load.sh [BUILD_DIR [RUNS]]     (defaults: build, 3)
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

build=${1:-build}
runs=${2:-3}
case $runs in
'' | *[!0-9]* | 0)
    usage "[BUILD_DIR [RUNS]]   (RUNS at least 1)"
    ;;
esac
[[ -f $build/CTestTestfile.cmake ]] || die "no tests built in $build (run make build first)"

loops=$((2 * $(nproc)))
log=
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
    [[ -z $log ]] || rm -f "$log"
}
trap stopLoad EXIT
trap 'exit 130' INT TERM HUP
log=$(mktemp)

for _ in $(seq "$loops"); do
    (while :; do :; done) &
    busy+=("$!")
done

passed=0
for run in $(seq "$runs"); do
    # In the background, so that a signal ends the wait at once and the trap runs.
    # Side by side, as make test runs them.
    ctest --test-dir "$build" -L desktop -j "$(nproc)" --output-on-failure >"$log" 2>&1 &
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
