#!/usr/bin/env bash
# Feeds the distribution build check's judgement of the tests run in a package build the
# logs it must reject: tests that failed, none run where they must run, a run where the
# build asked for none, and a summary of an earlier run that a later one overrides.
#
#   tests_ran.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# buildLog SUMMARIES: the log of a package build whose ctest runs ended with the summaries,
# given separated by semicolons (none: ctest did not run).
buildLog() {
    local summary summaries
    printf '%s\n' '   dh_auto_configure -O--buildsystem=cmake' \
        '-- Building against SFML 3.1.0' '   dh_auto_build -O--buildsystem=cmake' \
        '[100%] Built target tileslide'
    IFS=';' read -ra summaries <<<"$1"
    for summary in "${summaries[@]}"; do
        printf '%s\n' '   dh_auto_test -O--buildsystem=cmake' \
            '	cd obj-x86_64-linux-gnu && make -j4 test ARGS\+=--verbose ARGS\+=-j4' \
            "$summary" '' 'Total Test time (real) =   2.31 sec'
    done
    printf '%s\n' '   dh_auto_install -O--buildsystem=cmake' \
        "dpkg-deb: building package 'tileslide' in '../tileslide_1.0.0_amd64.deb'."
}

passed='100% tests passed, 0 tests failed out of 57'
failed='98% tests passed, 1 tests failed out of 57'
nothing='No tests were found!!!'
# How the build asks its tests to run | the summaries of its ctest runs | the verdict.
cases=(
    "all|$passed|pass"
    "all|$failed|fail"
    "all|$nothing|fail"
    "all||fail"
    "all|100% tests passed, 0 tests failed out of 0|fail"
    "all|$passed;$failed|fail"
    "none|$nothing|pass"
    "none|$passed|fail"
    "none||fail"
    "never||pass"
    "never|$nothing|fail"
    "never|$passed|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r expected summaries verdict <<<"$case"
    buildLog "$summaries" >"$work/build.log"
    expectVerdict "$verdict" "a build whose tests should run as $expected, with '$summaries'" \
        testsRan "$expected" "$work/build.log"
done
endChecks "the judgement of a package build's tests: ${#cases[@]} logs judged as expected"
