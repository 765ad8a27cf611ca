#!/usr/bin/env bash
# Feeds the package check's judgement of the installed game's test run the runs it must
# reject: a failed run, a filter that matched nothing, games skipped, too few games.
#
#   games_played.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

# What GoogleTest prints at the end of a run of the given tests, passed or skipped.
runEnd() {
    local passed=$1 skipped=${2:-0}
    echo "[==========] $((passed + skipped)) tests from 1 test suite ran. (2043 ms total)"
    echo "[  PASSED  ] $passed tests."
    if ((skipped > 0)); then
        echo "[  SKIPPED ] $skipped tests, listed below:"
    fi
}

# The exit status of the run | what it printed | the verdict.
cases=(
    "0|$(runEnd 2)|pass"
    "0|$(runEnd 0)|fail"
    "0|$(printf '%s\n' 'Running main() from gmock_main.cc' \
        'Note: Google Test filter = Seeds/DesktopWholeGame.PlaysToGameOver*' \
        '[==========] 0 tests from 0 test suites ran. (0 ms total)' '[  PASSED  ] 0 tests.')|fail"
    "0|$(runEnd 0 2)|fail"
    "0|$(runEnd 1 1)|fail"
    "0|$(runEnd 2 1)|fail"
    "0|$(runEnd 1)|fail"
    "0|$(runEnd 12)|fail"
    "1|$(runEnd 1)
[  FAILED  ] 1 test, listed below:|fail"
    "1|$(runEnd 2)|fail"
    "0||fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r -d '' status output expected <<<"$case" || true
    expected=${expected%$'\n'}
    expectVerdict "$expected" "a run with status $status that printed:
$output
--" gamesPlayed 2 "$status" "$output"
done
endChecks "the judgement of the installed game's test run: ${#cases[@]} runs judged as expected"
