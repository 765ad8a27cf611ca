#!/usr/bin/env bash
# Configures throwaway builds of the project as a distribution's build and a maintainer
# configure it, and checks what they get:
# - BUILD_TESTING=OFF, as Debian's nocheck profile passes it, without GoogleTest: the
#   configure passes, no test is registered, and the game builds;
# - BUILD_TESTING=ON on the same folder later: the tests are back;
# - an explicit TILESLIDE_BUILD_TESTS=ON wins over BUILD_TESTING=OFF, and then asks for
#   GoogleTest;
# - every test tool found missing is named with the packages that bring it;
# - where every test must run (TILESLIDE_REQUIRE_ALL_TESTS=ON), a tool that a shell test
#   requires and make test installs, found missing, stops the configure, naming the tool,
#   its package and the test; one that only make package installs leaves its test out.
#
#   configure_options.sh CMAKE CTEST SOURCE_DIR GENERATOR CXX_COMPILER
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 5)) || usage "CMAKE CTEST SOURCE_DIR GENERATOR CXX_COMPILER"
cmake=$1
ctest=$2
source=$3
generator=$4
compiler=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build="$tmp/build folder"

# Configures the build folder with the arguments given; sets `output` to what it says.
configure() {
    output=$("$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
        -DTILESLIDE_REQUIRE_ALL_TESTS=OFF "$@" 2>&1)
}

# Configures where every test must run, with the arguments given. When the configure stops,
# sets `stoppedFor` to the missing tool it names, as "but TOOL, for ... is missing (...)",
# or to nothing when it names none.
configureRequiringAll() {
    stoppedFor=
    configure -DTILESLIDE_REQUIRE_ALL_TESTS=ON "$@" && return 0
    flat=$(tr -s ' \n' '  ' <<<"$output")
    stoppedFor=$(grep -oE 'TILESLIDE_REQUIRE_ALL_TESTS is ON, but [^(]* is missing \([^)]*\)' \
        <<<"$flat" | sed 's/^TILESLIDE_REQUIRE_ALL_TESTS is ON, //' || true)
    return 1
}

# Sets `count` to the number of tests that CTest knows of in the build folder.
countTests() {
    count=$("$ctest" --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
}

# Checks that every test tool the configure found missing is named with its packages, in
# the configure's warnings, which CMake wraps: `output` on one line.
missingToolsAreNamed() {
    local said
    flat=$(tr -s ' \n' '  ' <<<"$output")
    while IFS= read -r said; do
        [[ $said == "is missing (Debian package"* ]] ||
            fail "$1: a missing test tool is not named with its package: ...$said"
    done < <(grep -oE 'is missing \([^)]*\): those tests are not built' <<<"$flat" || true)
}

if configure -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON; then
    countTests
    [[ $count == 0 ]] || fail "BUILD_TESTING=OFF registers $count tests"
    buildOutput=$("$cmake" --build "$build" 2>&1) ||
        fail "BUILD_TESTING=OFF without GoogleTest configures, but does not build: $buildOutput"
    [[ -x $build/tileslide ]] || fail "BUILD_TESTING=OFF builds no program"
else
    fail "BUILD_TESTING=OFF without GoogleTest does not configure: $output"
fi

# Again on the same folder: BUILD_TESTING is followed, not what the first configure chose.
# With wayland-scanner taken for missing, the Wayland tests are not built.
if configure -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF \
    -DWAYLAND_SCANNER=; then
    countTests
    [[ $count != 0 ]] || fail "BUILD_TESTING=ON after OFF registers no test"
    missingToolsAreNamed "without wayland-scanner"
    grep -qF "for the Wayland desktop tests is missing (Debian packages libwayland-dev" \
        <<<"$flat" || grep -qF "the XTest library, for the desktop tests is missing" <<<"$flat" ||
        fail "without wayland-scanner, the configure does not name the Wayland tests' packages: $output"
else
    fail "BUILD_TESTING=ON does not configure: $output"
fi

rm -rf "$build"
if configure -DBUILD_TESTING=OFF -DTILESLIDE_BUILD_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON; then
    fail "TILESLIDE_BUILD_TESTS=ON with BUILD_TESTING=OFF builds no test: it configures without GoogleTest"
elif ! grep -q GTest <<<"$output"; then
    fail "TILESLIDE_BUILD_TESTS=ON without GoogleTest fails, but not for GoogleTest: $output"
fi

# Each tool is taken for missing by its variable set empty, as a configure may set it: git,
# as any tool, and lintian, as the package checks' tools, which are no exception.
for tool in git lintian; do
    rm -rf "$build"
    if configureRequiringAll "-D${tool^^}="; then
        fail "TILESLIDE_REQUIRE_ALL_TESTS=ON configures with $tool taken for missing"
    elif [[ -z $stoppedFor ]]; then
        fail "TILESLIDE_REQUIRE_ALL_TESTS=ON without $tool fails, naming no missing tool: $output"
    elif [[ $stoppedFor != "but $tool, for the test "*", is missing (Debian package $tool)" ]]; then
        skipOrFailWithout "the configure stops first for another tool, $stoppedFor"
    fi
done

endChecks "configure options: all checks passed"
