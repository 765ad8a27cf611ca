# shellcheck shell=bash
# The failures of a shell test, shared by the install checks and the gates' self-tests;
# sourced, not run. A check that finds a fault says so and the test goes on, so that one
# run names every fault; endChecks then ends the test, failing when any check did.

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
