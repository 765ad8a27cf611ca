#!/usr/bin/env bash
# Checks what the Makefile's targets call and what they make of a failure, with stand-ins
# for cmake, ctest, cpack, apt-get, dpkg-query, sudo and id first on PATH, which record
# their arguments:
# - make help prints the targets on standard output;
# - make run shows the build's own lines and the game's, and none of make's plumbing;
# - make, make install and make package install the build dependencies and not xterm or
#   x11-utils, which make run and make test install; NO_SETUP=1 installs nothing, and
#   NO_SETUP=0 is as none;
# - install-dependencies.sh takes only dpkg's "installed" state, with no error flag, for
#   installed, installs only what is missing, without what it recommends, runs no apt-get
#   when nothing is, and goes through sudo when not root; a failed apt-get stops the build;
# - make test fails when ctest fails, and runs the unit, install and desktop tests once
#   more under the sanitizers; every configure passes REQUIRE_ALL_TESTS on; make test-clang
#   runs the unit and install tests;
# - make clean waits for another make's build in the folder, and empties every folder that
#   a target or CI makes (make_clean.sh checks what it leaves alone);
# - make dist and make clean print their scripts' lines alone, not their recipes;
# - after make, ctest in the build folder fails and says how to build the tests, while a
#   packager's build without the tests passes its ctest.
#
#   make_targets.sh SOURCE_DIR CMAKE CTEST
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 3)) || usage "SOURCE_DIR CMAKE CTEST"
source=$1
realCmake=$2
realCtest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs="$work/stub bin"
calls="$work/calls"
statuses="$work/dpkg statuses"
build="$work/build dir"

# shellcheck source=SCRIPTDIR/../lib/build-lock.sh
source "$(dirname "$0")/../lib/build-lock.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"

# --- The stand-ins ---

mkdir -p "$stubs"
# Each one records its name and arguments as one line of shell words.
for tool in cmake ctest cpack apt-get dpkg-query sudo id; do
    cat >"$stubs/$tool" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
{ printf '%q' "${0##*/}"; printf ' %q' "$@"; echo; } >>"$STUB_CALLS"
EOF
done
cat >>"$stubs/cmake" <<'EOF'
case $1 in
--build)
    # The line that ninja gives for a build with nothing to do, and a game that ends at
    # once, for make run.
    echo "ninja: no work to do."
    printf '#!/bin/sh\necho played\n' >"$2/tileslide"
    chmod +x "$2/tileslide"
    ;;
--install) : >"$2/install_manifest.txt" ;;
*)
    if [[ -n ${STUB_CONFIGURE_WITH:-} ]]; then exec "$STUB_CONFIGURE_WITH" "$@"; fi
    # A configure leaves a cache that names its source, as CMake's does.
    while (($# > 1)); do
        case $1 in
        -S) sourceDir=$(realpath -- "$2") ;;
        -B) buildDir=$2 ;;
        esac
        shift
    done
    mkdir -p "$buildDir"
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$sourceDir" >"$buildDir/CMakeCache.txt"
    ;;
esac
EOF
# It fails in the folder STUB_CTEST_FAILS_IN.
cat >>"$stubs/ctest" <<'EOF'
if [[ -n ${STUB_CTEST_FAILS_IN:-} && " $* " == *" --test-dir $STUB_CTEST_FAILS_IN "* ]]; then
    exit 8
fi
EOF
cat >>"$stubs/apt-get" <<'EOF'
exit "${STUB_APT_STATUS:-0}"
EOF
# A package's status comes from the file of statuses, "PACKAGE STATUS" a line, or else from
# STUB_DPKG_STATUS; without either, dpkg does not know the package.
cat >>"$stubs/dpkg-query" <<'EOF'
package=${*: -1}
while read -r name status; do
    if [[ $name == "$package" ]]; then
        echo "$status"
        exit 0
    fi
done <"$STUB_DPKG_STATUSES"
if [[ -n ${STUB_DPKG_STATUS:-} ]]; then
    echo "$STUB_DPKG_STATUS"
    exit 0
fi
echo "dpkg-query: no packages found matching $package" >&2
exit 1
EOF
cat >>"$stubs/sudo" <<'EOF'
exec "$@"
EOF
cat >>"$stubs/id" <<'EOF'
if [[ $* == -u ]]; then
    echo "${STUB_UID:-0}"
else
    exec /usr/bin/id "$@"
fi
EOF
chmod +x "$stubs"/*

export STUB_CALLS=$calls STUB_DPKG_STATUSES=$statuses
stubPath="$stubs:$PATH"

# Runs make with the stand-ins, in folders of the test's own, with nothing of the make that
# runs this test, nor of a Wayland session around it.
runMake() {
    : >"$calls"
    env "${withoutMakeSettings[@]}" -u WAYLAND_DISPLAY PATH="$stubPath" \
        make --no-print-directory -C "$source" BUILD_DIR="$build" \
        SANITIZE_DIR="$work/sanitize dir" CLANG_DIR="$work/clang dir" \
        CI_LOGS_DIR="$work/ci logs" CI_PACKAGE_DIR="$work/ci package" "$@"
}

# The arguments of each recorded call of TOOL, one call a line.
callsOf() {
    grep "^$1 " "$calls" || true
}

# The packages that apt-get was asked to install, one a line.
aptInstalled() {
    local line words
    while IFS= read -r line; do
        eval "words=($line)"
        [[ " ${words[*]} " == *" install "* ]] || continue
        printf '%s\n' "${words[@]}" | sed -n '/^install$/,$p' | grep -v '^install$\|^-'
    done < <(grep -E '(^| )apt-get ' "$calls") | sort -u
}

# --- make help ---

runMake help >"$work/help.out" 2>"$work/help.err" || fail "make help failed"
for target in make "make run" "make test" "make install" "make uninstall" "make clean" \
    "make help"; do
    grep -q "^$target  " "$work/help.out" || fail "make help does not list $target on standard output"
done
[[ ! -s $work/help.err ]] || fail "make help wrote on standard error: $(cat "$work/help.err")"

# --- What each target installs ---

mkdir -p "$build"
: >"$statuses"
buildPackages=(cmake ninja-build make g++ libsfml-dev libx11-dev)
playPackages=(xterm x11-utils)
# target|whether it installs what playing needs; NO_SETUP=0 is no NO_SETUP.
for entry in "all|no" "all NO_SETUP=0|no" "install PREFIX=$work/prefix|no" "package|no" "run|yes" \
    "test|yes"; do
    target=${entry%|*}
    read -ra words <<<"$target"
    runMake "${words[@]}" >"$work/make.log" 2>&1 || fail "make $target failed: $(tail -5 "$work/make.log")"
    installed=$(aptInstalled)
    for package in "${buildPackages[@]}"; do
        grep -qxF "$package" <<<"$installed" || fail "make $target did not install $package"
    done
    for package in "${playPackages[@]}"; do
        if [[ ${entry#*|} == yes ]]; then
            grep -qxF "$package" <<<"$installed" || fail "make $target did not install $package"
        else
            ! grep -qxF "$package" <<<"$installed" || fail "make $target installed $package"
        fi
    done

    runMake "${words[@]}" NO_SETUP=1 >"$work/make.log" 2>&1 ||
        fail "make $target NO_SETUP=1 failed: $(tail -5 "$work/make.log")"
    asked=$(grep -E '^(apt-get|dpkg-query|sudo) ' "$calls" || true)
    [[ -z $asked ]] || fail "make $target NO_SETUP=1 asked about packages: $asked"
done

# A failed apt-get stops the build before it starts.
if STUB_APT_STATUS=100 runMake >"$work/make.log" 2>&1; then
    fail "make succeeded with apt-get failing"
fi
[[ -z $(callsOf cmake) ]] || fail "make built after apt-get failed: $(callsOf cmake)"

# --- install-dependencies.sh and dpkg's states ---

# runSetup UID: install-dependencies.sh build as the user UID.
runSetup() {
    : >"$calls"
    STUB_UID=$1 PATH="$stubPath" "$source/scripts/install-dependencies.sh" build \
        >"$work/setup.log" 2>&1
}

export STUB_DPKG_STATUS="install ok installed"
runSetup 0 || fail "install-dependencies.sh failed with every package installed"
[[ -z $(callsOf apt-get) ]] || fail "with every package installed, apt-get ran: $(callsOf apt-get)"

# dpkg's status of libsfml-dev|whether that is installed
for entry in "hold ok installed|yes" "deinstall ok installed|yes" \
    "deinstall ok config-files|no" "unknown ok not-installed|no" "purge ok not-installed|no" \
    "install ok half-installed|no" "install ok unpacked|no" "install reinstreq installed|no" \
    "install ok half-configured|no"; do
    status=${entry%|*}
    echo "libsfml-dev $status" >"$statuses"
    runSetup 0 || fail "install-dependencies.sh failed: $(cat "$work/setup.log")"
    if [[ ${entry#*|} == yes ]]; then
        expected=
    else
        expected=libsfml-dev
    fi
    [[ $(aptInstalled) == "$expected" ]] ||
        fail "with libsfml-dev '$status', apt-get installed '$(aptInstalled)', not '$expected'"
    # Only what is missing, and nothing that it merely recommends; with nothing missing,
    # not even the package lists are updated.
    aptCalls=${expected:+"apt-get update; apt-get install -y --no-install-recommends $expected"}
    aptRan=$(callsOf apt-get | paste -sd ';' | sed 's/;/; /g')
    [[ $aptRan == "$aptCalls" ]] ||
        fail "with libsfml-dev '$status', apt-get ran [$aptRan], not [$aptCalls]"
done

# Not root: through sudo.
: >"$statuses"
STUB_DPKG_STATUS='' runSetup 1000 || fail "install-dependencies.sh as a user failed: $(cat "$work/setup.log")"
grep -q '^sudo apt-get update$' "$calls" || fail "as a user, apt-get update is not run through sudo"
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install ' "$calls" ||
    fail "as a user, apt-get install is not run through sudo: $(cat "$calls")"

# --- What make run shows a player ---

# The build's own lines, then the game's, and none of make's plumbing: alone in the build
# folder, and after waiting for another make's build there.
expectedRun="ninja: no work to do."$'\n'"played"
runMake run NO_SETUP=1 >"$work/make.log" 2>&1 || fail "make run failed: $(cat "$work/make.log")"
[[ $(cat "$work/make.log") == "$expectedRun" ]] ||
    fail "make run showed more than the build and the game:"$'\n'"$(cat "$work/make.log")"
nothingToCheck() { :; }
whileBuildIsHeld "$build" "$work/make.log" nothingToCheck runMake run NO_SETUP=1
[[ $(cat "$work/make.log") == "waiting for another build in $build"$'\n'"$expectedRun" ]] ||
    fail "make run after a wait showed more than the wait, the build and the game:" \
        $'\n'"$(cat "$work/make.log")"

# --- make test ---

for failing in "$build" "$work/sanitize dir"; do
    if STUB_CTEST_FAILS_IN=$failing runMake test >"$work/make.log" 2>&1; then
        fail "make test succeeded with the tests in $failing failing"
    fi
done
runMake test REQUIRE_ALL_TESTS=ON >"$work/make.log" 2>&1 ||
    fail "make test failed: $(tail -5 "$work/make.log")"
# expectLabels FOLDER WHAT LABEL...: the last target run ran ctest in FOLDER, for WHAT,
# with a -L that selects each LABEL.
expectLabels() {
    local folder=$1 what=$2 line words labels label ran=
    shift 2
    while IFS= read -r line; do
        eval "words=($line)"
        [[ " ${words[*]} " == *" --test-dir $folder "* ]] || continue
        ran=yes
        labels=$(printf '%s\n' "${words[@]}" | sed -n '/^-L$/{n;p}')
        for label in "$@"; do
            grep -qxE "$labels" <<<"$label" ||
                fail "the tests $what select the labels '$labels', not $label"
        done
    done < <(callsOf ctest)
    [[ -n $ran ]] || fail "no ctest ran the tests $what: $(callsOf ctest)"
}
expectLabels "$work/sanitize dir" "under the sanitizers" unit desktop install
configured=0
while IFS= read -r line; do
    [[ $line == *" -S "* ]] || continue
    configured=$((configured + 1))
    [[ $line == *" -DTILESLIDE_REQUIRE_ALL_TESTS=ON "* ]] ||
        fail "make test REQUIRE_ALL_TESTS=ON configured without it: $line"
done < <(callsOf cmake)
((configured == 2)) || fail "make test configured $configured times, not twice: $(callsOf cmake)"

# --- make test-clang ---

runMake test-clang >"$work/make.log" 2>&1 || fail "make test-clang failed: $(tail -5 "$work/make.log")"
expectLabels "$work/clang dir" "built with clang" unit install

# --- make clean under another make's build ---

mkdir -p "$build/sub"
touch "$build/sub/object.o"
objectIsThere() {
    [[ -e $build/sub/object.o ]] || fail "make clean removed files while another build held the folder"
}
whileBuildIsHeld "$build" "$work/clean.log" objectIsThere runMake clean
[[ ! -e $build/sub ]] || fail "make clean left $build/sub"

# --- make clean empties every folder that a target or CI makes ---

madeFolders=("$build" "$build/package" "$work/sanitize dir" "$work/clang dir" "$work/ci logs"
    "$work/ci package" "$work/ci package/package")
for folder in "${madeFolders[@]}"; do
    mkdir -p "$folder/sub"
    touch "$folder/sub/made" "$folder/made"
    # Each one marked as the checkout's, as make and .ci/run mark the folders they make.
    realpath -- "$source" >"$folder/.tileslide-build-folder"
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$(realpath -- "$source")" >"$folder/CMakeCache.txt"
done
runMake clean >"$work/clean.log" 2>&1 || fail "make clean failed: $(cat "$work/clean.log")"
# Each folder's lock and mark stay, on purpose (see clean-build-folders.sh).
for folder in "${madeFolders[@]}"; do
    left=$(cd "$folder" && find . ! -type d ! -name .lock ! -name .tileslide-build-folder)
    [[ -z $left && ! -e $folder/sub ]] || fail "make clean left in $folder: $(xargs <<<"$left")"
done

# --- What make dist and make clean print ---

# Their scripts' own lines and nothing of make's plumbing: make clean, with nothing to leave
# alone, prints nothing; make dist the tarball's name and digest, and whether the work tree
# has uncommitted changes.
runMake clean >"$work/clean.log" 2>&1 || fail "make clean failed: $(cat "$work/clean.log")"
[[ ! -s $work/clean.log ]] || fail "make clean printed: $(cat "$work/clean.log")"
runMake dist >"$work/dist.log" 2>&1 || fail "make dist failed: $(cat "$work/dist.log")"
others=$(grep -v -e '^== .*/tileslide-[^/]*\.tar\.gz: [0-9a-f]\{64\}$' -e 'uncommitted changes' \
    "$work/dist.log" || true)
[[ -z $others ]] || fail "make dist printed more than its tarball: $others"

# --- ctest in the folder that make built ---

# make configures for Ninja, which a distribution's plain CMake build may not have.
if ! command -v ninja >/dev/null 2>&1; then
    skipOrFailWithout "ninja is missing (Debian package ninja-build): ctest after make is not tried"
elif ! STUB_CONFIGURE_WITH=$realCmake runMake NO_SETUP=1 >"$work/make.log" 2>&1; then
    fail "make with CMake configuring failed: $(tail -5 "$work/make.log")"
elif "$realCtest" --test-dir "$build" -L unit --output-on-failure >"$work/ctest.log" 2>&1; then
    fail "after make, ctest -L unit in the build folder passes with no test built"
elif ! grep -qF "make test builds and runs them" "$work/ctest.log"; then
    fail "after make, ctest does not say how to build the tests: $(cat "$work/ctest.log")"
fi
# A packager's build with the tests off, with CMake's default generator, passes its ctest.
if ! "$realCmake" -S "$source" -B "$work/packager's build" -DTILESLIDE_BUILD_TESTS=OFF \
    >"$work/configure.log" 2>&1; then
    fail "a packager's configure failed: $(cat "$work/configure.log")"
elif ! "$realCtest" --test-dir "$work/packager's build" >"$work/ctest.log" 2>&1; then
    fail "ctest fails in a packager's build without the tests: $(cat "$work/ctest.log")"
fi

endChecks "make's targets: all checks passed"
