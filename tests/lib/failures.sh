# shellcheck shell=bash
# The failures of a shell test, shared by the install checks and the gates' self-tests;
# sourced, not run, first thing after `set -euo pipefail`. A check that finds a fault says
# so and the test goes on, so that one run names every fault; endChecks then ends the test,
# failing when any check did. A test given the wrong arguments ends at once, with usage.
# A part of a test that a missing tool keeps from running is left out with
# skipOrFailWithout, as the C++ tests' own is: said, or failed where every test must run.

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

# skipOrFailWithout WHY: says that a part of the test is skipped for want of what WHY names,
# such as a tool that is not installed; or, where every test must run
# (TILESLIDE_REQUIRE_ALL_TESTS=ON, as CTest sets it for a build configured so), fails a
# check saying so. The caller then leaves that part out, and the test goes on.
skipOrFailWithout() {
    if [[ ${TILESLIDE_REQUIRE_ALL_TESTS:-} == ON ]]; then
        fail "TILESLIDE_REQUIRE_ALL_TESTS is ON, but $1"
    else
        echo "skipped: $1"
    fi
}

# usage FORM: ends the test with status 2, saying how it is run: its name, then FORM, its
# arguments. Each test checks their number first: (($# == 2)) || usage "SOURCE_DIR CMAKE".
usage() {
    echo "usage: $(basename "$0") $1" >&2
    exit 2
}
