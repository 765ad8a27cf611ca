# shellcheck shell=bash
# The failures of a shell test, shared by the install checks and the gates' self-tests;
# sourced, not run, first thing after `set -euo pipefail`. A check that finds a fault says
# so and the test goes on, so that one run names every fault; endChecks then ends the test,
# failing when any check did. A test given the wrong arguments ends at once, with usage.

failures=0

# fail MESSAGE...: one failed check, told on a line of its own.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# endChecks SUMMARY: ends the test with status 1, saying how many checks failed, when any
# did; otherwise says SUMMARY.
endChecks() {
    if ((failures > 0)); then
        echo "$failures checks failed"
        exit 1
    fi
    echo "$1"
}

# usage FORM: ends the test with status 2, saying how it is run: its name, then FORM, its
# arguments. Each test checks their number first: (($# == 2)) || usage "SOURCE_DIR CMAKE".
usage() {
    echo "usage: $(basename "$0") $1" >&2
    exit 2
}
