#!/usr/bin/env bash
# Feeds CI's script checks that pass and checks that fail, side by side and one by one,
# and checks its verdict: its exit status, the summary line, the status of each failed
# check, every check's output in its own, each check's standard error in its log, every
# check run with REQUIRE_ALL_TESTS=ON, and each failed check's failure messages and the
# end of its output again after them all. Then lists of checks it must refuse to run, and
# its own host check, which must run make test in a clone at a path with spaces and fail
# when make test fails, as the clone script must end with its command's status.
#
#   ci_run.sh CI-RUN
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "CI-RUN"
ciRun=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A check that says who it is and what it was given, and ends with the status it is given.
# A failing one first gives a failure message as a test does, then more lines than the
# end of a log that is told again, then a line on standard error, as make and ctest end.
cat >"$work/bin/stub-check" <<'STUB'
#!/bin/sh
echo "stub check $1 runs with REQUIRE_ALL_TESTS=${REQUIRE_ALL_TESTS-}"
if [ "$2" -ne 0 ]; then
    echo "FAIL: stub failure message of $1"
    seq -f "stub check $1 says line %g" 60
    echo "stub check $1 says on standard error why it stops" >&2
fi
echo "stub check $1 ends with status $2"
exit "$2"
STUB
chmod +x "$work/bin/stub-check"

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
    # CI's script must ask for every test whatever its caller asked for.
    output=$(PATH="$work/bin:$PATH" TILESLIDE_CI_CHECKS="$work/checks" REQUIRE_ALL_TESTS=OFF \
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
        grep -qxF "stub check $name runs with REQUIRE_ALL_TESTS=ON" "$work/logs/$name.log" ||
            fail "$what: $name did not run with REQUIRE_ALL_TESTS=ON"
        if ((stubStatus != 0)); then
            grep -qxF "stub check $name says on standard error why it stops" \
                "$work/logs/$name.log" || fail "$what: the standard error of $name is not in its log"
            grep -qF "$name (stub-check $name $stubStatus): FAILED with status $stubStatus" \
                <<<"$output" || fail "$what: $name is not reported as failed"
            # Read from the end, as when only the end of CI's output is kept: after every
            # passed check's log, the failed one's output is told once more.
            lastPassedLog=$(grep -n '^stub check .* status 0$' <<<"$output" | tail -n 1 |
                cut -d: -f1)
            account=$(sed -n "$((${lastPassedLog:-0} + 1)),\$p" <<<"$output" |
                sed -n "/^======== $name failed/,/^======== [a-z-]* failed/p")
            for line in "FAIL: stub failure message of $name" \
                "stub check $name says on standard error why it stops" \
                "stub check $name ends with status $stubStatus"; do
                grep -qxF "$line" <<<"$account" ||
                    fail "$what: \"$line\" is not told again after the checks' logs"
            done
        fi
    done
    if ((failures > 0)); then
        echo "-- CI's script said:"
        echo "$output"
        exit 1
    fi
done

# Lists of checks it cannot run end it with status 2 before anything runs: what is wrong |
# the list, one check a line.
refused=(
    "a check with a bad name|fine stub-check fine 0;Bad!Name stub-check bad 1"
    "a check with no command|fine stub-check fine 0;lonely"
    "two checks of one name|twice stub-check twice 0;twice stub-check twice 1"
    "no check at all|# only a comment"
)
for case in "${refused[@]}"; do
    IFS='|' read -r what list <<<"$case"
    tr ';' '\n' <<<"$list" >"$work/checks"
    status=0
    output=$(PATH="$work/bin:$PATH" TILESLIDE_CI_CHECKS="$work/checks" \
        TILESLIDE_CI_LOGS="$work/logs" "$ciRun" 2>&1) || status=$?
    ((status == 2)) || fail "$what: CI's script ended with $status, not 2: $output"
    if grep -q 'stub check' <<<"$output"; then
        fail "$what: CI's script ran the checks: $output"
    fi
done

# Its own checks, in a small project that has CI's script and its clone script, with
# stand-ins for make and the other scripts: the host check runs make test in a clone of the
# project whose path holds a space, as a player's checkout may, and fails when it fails.
if ! command -v git >/dev/null 2>&1; then
    skipOrFailWithout "git is missing (Debian package git): the host check's clone is not tried"
else
    project="$work/project"
    mkdir -p "$project/.ci" "$project/scripts/lib"
    cp "$ciRun" "$project/.ci/run"
    cp "$(dirname "$ciRun")/../scripts/in-a-clone-with-spaces.sh" "$project/scripts/"
    cp "$(dirname "$ciRun")/../scripts/lib/common.sh" "$(dirname "$ciRun")/../scripts/lib/lock-file.pl" \
        "$project/scripts/lib/"
    # The judge of build folders, which CI's script asks about its logs' folder.
    cp "$(dirname "$ciRun")/../scripts/check-build-folders.sh" "$project/scripts/"
    for script in install-dependencies.sh test-on-debian.sh check-distribution-build.sh; do
        printf '#!/bin/sh\n' >"$project/scripts/$script"
        chmod +x "$project/scripts/$script"
    done
    cat >"$work/bin/make" <<'STUB'
#!/bin/sh
{ pwd; git rev-parse HEAD; } >"$STUB_RECORDS/make $*"
exit "${STUB_MAKE_STATUS:-0}"
STUB
    chmod +x "$work/bin/make"
    git init --quiet "$project"
    git -C "$project" add .
    git -C "$project" -c user.name=Test -c user.email=test@example.org commit --quiet -m project
    mkdir "$work/records"
    # The logs' folder of the runs above is this checkout's build folder, not the project's.
    rm -rf "$work/logs"
    output=$(PATH="$work/bin:$PATH" STUB_RECORDS="$work/records" TILESLIDE_CI_LOGS="$work/logs" \
        "$project/.ci/run" 2>&1) || true
    grep -q '^host (.*make test): passed$' <<<"$output" ||
        fail "the host check did not pass in the small project: $output"
    if [[ ! -f "$work/records/make test" ]]; then
        fail "the host check did not run make test"
    else
        { read -r ranIn && read -r ranAt; } <"$work/records/make test"
        [[ $ranIn == *" "* ]] || fail "the host check ran make test in $ranIn, a path with no space"
        [[ $ranIn != "$project"* && $ranAt == "$(git -C "$project" rev-parse HEAD)" ]] ||
            fail "the host check ran make test in $ranIn, not in a clone of the project's HEAD"
        [[ ! -e $ranIn ]] || fail "the host check left its clone at $ranIn"
    fi
    # Its tests failing fail the host check, with make's own status.
    output=$(PATH="$work/bin:$PATH" STUB_RECORDS="$work/records" STUB_MAKE_STATUS=2 \
        TILESLIDE_CI_LOGS="$work/logs" "$project/.ci/run" 2>&1) || true
    grep -q '^host (.*make test): FAILED with status 2$' <<<"$output" ||
        fail "the host check did not fail with make test failing: $output"
    # The clone script itself ends with the status of the command it ran, whatever it is.
    for expected in 0 1 3 127; do
        status=0
        "$project/scripts/in-a-clone-with-spaces.sh" sh -c "exit $expected" >/dev/null 2>&1 ||
            status=$?
        ((status == expected)) ||
            fail "in-a-clone-with-spaces.sh ended with $status, its command with $expected"
    done
fi

endChecks "CI's script: every verdict as expected, side by side and one by one"
