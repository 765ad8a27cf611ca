#!/usr/bin/env bash
# Feeds CI's script checks that pass and checks that fail, side by side and one by one,
# and checks its verdict: its exit status, the summary line, the status of each failed
# check, every check's output in its own, and each failed check's output again after them
# all.
#
#   ci_run.sh CI-RUN
set -euo pipefail
ciRun=${1:?usage: ci_run.sh CI-RUN}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A check that says who it is and ends with the status it is given.
cat >"$work/bin/stub-check" <<'STUB'
#!/bin/sh
echo "stub check $1 ends with status $2"
exit "$2"
STUB
chmod +x "$work/bin/stub-check"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Side by side (1) or one by one (0) | the checks, as name=status | the status CI's script
# must end with | the summary it must give. One by one, each check's output goes through
# tee, whose own status is 0.
cases=(
    "0|fine=0 broken=1|1|checks: 1 passed, 1 failed"
    "1|fine=0 broken=1|1|checks: 1 passed, 1 failed"
    "0|broken=1 fine=0|1|checks: 1 passed, 1 failed"
    "1|broken=1 fine=0|1|checks: 1 passed, 1 failed"
    "1|crashed=139 broken=2 fine=0|1|checks: 1 passed, 2 failed"
    "0|fine=0 also-fine=0|0|checks: 2 passed, 0 failed"
    "1|fine=0 also-fine=0|0|checks: 2 passed, 0 failed"
)
for case in "${cases[@]}"; do
    IFS='|' read -r parallel stubs expectedStatus expectedSummary <<<"$case"
    : >"$work/checks"
    read -ra stubs <<<"$stubs"
    for stub in "${stubs[@]}"; do
        echo "${stub%=*} stub-check ${stub%=*} ${stub#*=}" >>"$work/checks"
    done
    rm -rf "$work/logs"
    status=0
    output=$(PATH="$work/bin:$PATH" TILESLIDE_CI_CHECKS="$work/checks" \
        TILESLIDE_CI_PARALLEL="$parallel" TILESLIDE_CI_LOGS="$work/logs" "$ciRun" 2>&1) ||
        status=$?
    what="with ${stubs[*]}, parallel=$parallel"
    ((status == expectedStatus)) ||
        fail "$what: CI's script ended with $status, not $expectedStatus"
    grep -qxF "$expectedSummary" <<<"$output" || fail "$what: no line \"$expectedSummary\""
    for stub in "${stubs[@]}"; do
        name=${stub%=*} stubStatus=${stub#*=}
        grep -qxF "stub check $name ends with status $stubStatus" <<<"$output" ||
            fail "$what: the output of $name is not shown"
        if ((stubStatus != 0)); then
            grep -qF "$name (stub-check $name $stubStatus): FAILED with status $stubStatus" \
                <<<"$output" || fail "$what: $name is not reported as failed"
            # Read from the end, as when only the end of CI's output is kept: after every
            # passed check's log, the failed one's output is told once more.
            lastPassedLog=$(grep -n '^stub check .* status 0$' <<<"$output" | tail -n 1 |
                cut -d: -f1)
            account=$(sed -n "$((${lastPassedLog:-0} + 1)),\$p" <<<"$output" |
                sed -n "/^======== $name failed/,/^======== [a-z-]* failed/p")
            grep -qxF "stub check $name ends with status $stubStatus" <<<"$account" ||
                fail "$what: the failure of $name is not told after the checks' logs"
        fi
    done
    if ((failures > 0)); then
        echo "-- CI's script said:"
        echo "$output"
        exit 1
    fi
done

# A list of checks it cannot run ends it before anything runs.
printf '%s\n' "fine stub-check fine 0" "Bad!Name stub-check bad 1" >"$work/checks"
status=0
output=$(PATH="$work/bin:$PATH" TILESLIDE_CI_CHECKS="$work/checks" \
    TILESLIDE_CI_LOGS="$work/logs" "$ciRun" 2>&1) || status=$?
((status == 2)) || fail "a check with a bad name: CI's script ended with $status, not 2"
if grep -q 'stub check' <<<"$output"; then
    fail "a check with a bad name: CI's script ran the checks: $output"
fi

((failures == 0)) || exit 1
echo "CI's script: every verdict as expected, side by side and one by one"
