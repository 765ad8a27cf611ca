#!/usr/bin/env bash
# Checks the Makefile's install and uninstall on paths with spaces everywhere: the build
# folder, DESTDIR, PREFIX and the installed files' names. make install waits while another
# make holds the build folder, then puts every file under DESTDIR/PREFIX and nowhere else;
# make uninstall removes every one of them; with no install manifest it says so and fails.
#
#   make_install.sh SOURCE_DIR CMAKE
#
# A small project of its own stands in for the game's build, so that the test neither
# rebuilds the game nor touches the build folder that the tests run from; `-o all` keeps
# make from building it.
set -euo pipefail
source=${1:?usage: make_install.sh SOURCE_DIR CMAKE}
cmake=${2:?usage: make_install.sh SOURCE_DIR CMAKE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project="$work/fixture project"
build="$work/build dir"
dest="$work/dest dir"
prefix="/opt/tile slide"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The make that runs this test passes its own flags and variables down: none of them here.
runMake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source" -o all "$@"
}

installedFiles() {
    [[ ! -d $dest ]] || (cd "$dest" && find . ! -type d | sort)
}

mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(install_fixture NONE)
file(WRITE "${CMAKE_BINARY_DIR}/tile  slide" "#!/bin/sh\n")
file(WRITE "${CMAKE_BINARY_DIR}/a page.6" ".TH A 6\n")
install(PROGRAMS "${CMAKE_BINARY_DIR}/tile  slide" DESTINATION bin)
install(FILES "${CMAKE_BINARY_DIR}/a page.6" DESTINATION "share/man/man 6")
EOF
"$cmake" -S "$project" -B "$build" >/dev/null

# Another make's build in the folder, for as long as this shell holds the lock.
exec 9>"$build/.lock"
flock 9
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 9>&- &
installing=$!
until grep -qxF "waiting for another build in $build" "$work/install.log"; do
    if ! kill -0 "$installing" 2>/dev/null; then
        fail "make install did not wait for the build folder's lock"
        break
    fi
    sleep 0.1
done
[[ -z $(installedFiles) ]] || fail "make install installed while another build held the folder"
exec 9>&-
wait "$installing" || fail "make install failed: $(cat "$work/install.log")"

expected=$(printf '%s\n' "./${prefix#/}/bin/tile  slide" "./${prefix#/}/share/man/man 6/a page.6")
[[ $(installedFiles) == "$expected" ]] ||
    fail "make install installed, under DESTDIR: $(installedFiles); expected: $expected"
[[ -x "$dest$prefix/bin/tile  slide" ]] || fail "the program is not installed executable"

runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$work/uninstall.log")"
[[ -z $(installedFiles) ]] || fail "make uninstall left: $(installedFiles)"

if runMake uninstall BUILD_DIR="$work/never built" >"$work/nothing.log" 2>&1; then
    fail "make uninstall without an install manifest succeeded"
fi
grep -qF "install_manifest.txt" "$work/nothing.log" ||
    fail "make uninstall without an install manifest does not say so: $(cat "$work/nothing.log")"

if ((failures > 0)); then
    exit 1
fi
echo "make install and uninstall: all checks passed"
