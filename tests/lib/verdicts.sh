# shellcheck shell=bash
# Shared by the self-tests of the gates; sourced, not run.

# shellcheck source=SCRIPTDIR/failures.sh
source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

# expectVerdict VERDICT WHAT COMMAND...: the gate that COMMAND runs passes (pass) or fails
# (fail) on WHAT; when it does not, says so with all that the gate said.
expectVerdict() {
    local expected=$1 what=$2 verdict=fail output
    shift 2
    output=$("$@" 2>&1) && verdict=pass
    if [[ $verdict != "$expected" ]]; then
        fail "$what: judged to $verdict, not to $expected, with this said:"
        echo "$output"
    fi
}
