#!/usr/bin/env bash
# Feeds the check that every test runs with TILESLIDE_REQUIRE_ALL_TESTS=ON the listings it
# must reject: a test without the variable, with it off, with it only inside another
# variable's value, first or last in the listing; and one it must pass, whose command holds
# the text that ends one test and begins the next in the listing.
#
#   required_tests.sh TEST-ENVIRONMENT-SCRIPT CMAKE CTEST
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 3)) || usage "TEST-ENVIRONMENT-SCRIPT CMAKE CTEST"
check=$1
cmake=$2
ctest=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tileslide required tests.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

required='ENVIRONMENT "TILESLIDE_REQUIRE_ALL_TESTS=ON"'
# A test that is required, whose arguments look like the listing's own structure.
tricky='add_test(NAME tricky COMMAND true "\n  },\n  {\n" "  }," "{")
set_tests_properties(tricky PROPERTIES '"$required"' LABELS "a;b")'

# listingOf NAME TESTS: configures a project of those tests in a build folder of its own.
listingOf() {
    local source=$scratch/$1
    mkdir -p "$source"
    printf '%s\n' 'cmake_minimum_required(VERSION 3.19)' 'project(listing NONE)' \
        'enable_testing()' "$2" >"$source/CMakeLists.txt"
    "$cmake" -S "$source" -B "$source/build" >/dev/null
}

# The listing's name | its tests | the verdict.
cases=(
    "all required|$tricky
add_test(NAME plain COMMAND true)
set_tests_properties(plain PROPERTIES $required)|pass"
    "one without any environment|$tricky
add_test(NAME missing COMMAND true)|fail"
    "the first without it|add_test(NAME missing COMMAND true)
set_tests_properties(missing PROPERTIES ENVIRONMENT \"X=1\")
$tricky|fail"
    "one with it off|$tricky
add_test(NAME missing COMMAND true)
set_tests_properties(missing PROPERTIES ENVIRONMENT \"TILESLIDE_REQUIRE_ALL_TESTS=OFF\")|fail"
    "one with it inside another value|$tricky
add_test(NAME missing COMMAND true)
set_tests_properties(missing PROPERTIES ENVIRONMENT \"X=TILESLIDE_REQUIRE_ALL_TESTS=ON\")|fail"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' name tests verdict <<<"$entry" || true
    verdict=${verdict%$'\n'}
    listingOf "$name" "$tests"
    expectVerdict "$verdict" "$name" \
        "$cmake" -DCTEST="$ctest" -DBUILD_DIR="$scratch/$name/build" -P "$check"
done

# A rejection names the test, so that the one to mend is found.
said=$("$cmake" -DCTEST="$ctest" -DBUILD_DIR="$scratch/one with it off/build" -P "$check" 2>&1) ||
    true
if ! grep -qx '  *missing' <<<"$said"; then
    fail "the rejection does not name the test without the variable:"
    echo "$said"
fi
endChecks "the required-tests check rejects each listing with a test that may skip"
