# shellcheck shell=bash
# Shared by the self-tests of the gates; sourced, not run.

failures=0

# expectVerdict VERDICT WHAT COMMAND...: the gate that COMMAND runs passes (pass) or fails
# (fail) on WHAT; when it does not, says so with all that the gate said.
expectVerdict() {
    local expected=$1 what=$2 verdict=fail output
    shift 2
    output=$("$@" 2>&1) && verdict=pass
    if [[ $verdict != "$expected" ]]; then
        echo "FAIL: $what: judged to $verdict, not to $expected, with this said:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

# endVerdicts SUMMARY: the test fails when a verdict was not the expected one, and otherwise
# says SUMMARY.
endVerdicts() {
    ((failures == 0)) || exit 1
    echo "$1"
}
