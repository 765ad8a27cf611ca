#!/usr/bin/env bash
# Checks the Makefile's install and uninstall as a user types them, on paths with spaces
# everywhere: the build folder, DESTDIR, PREFIX and the installed files' names.
# - make install waits while another make holds the build folder, then puts every file
#   under DESTDIR/PREFIX and nowhere else, in folders mode 0755 under umask 077;
# - make uninstall removes what it installed, and only that: never a file that was there
#   before, and nothing at all with a DESTDIR or a PREFIX that no install was made with;
#   after installs into two prefixes, it removes the one it is given;
# - a relative PREFIX is refused, GNU's prefix is honoured, and the two given apart are
#   refused; after make clean, uninstall still works; with no record it says so and fails;
# - as root, for a build folder of another user, install leaves that user's next install
#   working.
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
dest="$work/dest dir"
prefix="/opt/tile slide"

# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"

# shellcheck source=SCRIPTDIR/build_lock.sh
. "$(dirname "$0")/build_lock.sh"

# The make that runs this test passes its own flags and variables down: none of them here.
# The other build folders are the test's too, for make clean.
runMake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source" -o all \
        SANITIZE_DIR="$work/sanitize dir" CLANG_DIR="$work/clang dir" \
        CI_LOGS_DIR="$work/ci logs" CI_PACKAGE_DIR="$work/ci package" "$@"
}

# The files under FOLDER, from it, one a line.
filesUnder() {
    [[ ! -d $1 ]] || (cd "$1" && find . ! -type d | sort)
}

# fixtureBuild FOLDER configures the stand-in project in FOLDER.
fixtureBuild() {
    "$cmake" -S "$project" -B "$1" >/dev/null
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
installed=("bin/tile  slide" "share/man/man 6/a page.6")
# installedList ROOT: the fixture's files installed under ROOT, as filesUnder lists them.
installedList() {
    local root=${1#/}
    printf '%s\n' "${installed[@]/#/./${root:+$root/}}"
}

# --- Install under another make's lock, under umask 077 ---

build="$work/build dir"
fixtureBuild "$build"
nothingInstalled() {
    [[ -z $(filesUnder "$dest") ]] || fail "make install installed while another build held the folder"
}
makeInstallUnderUmask077() {
    (umask 077 && runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix")
}
whileBuildIsHeld "$build" "$work/install.log" nothingInstalled makeInstallUnderUmask077

[[ $(filesUnder "$dest") == "$(installedList "$prefix")" ]] ||
    fail "make install installed, under DESTDIR: $(filesUnder "$dest");" \
        "expected: $(installedList "$prefix")"
[[ -x "$dest$prefix/bin/tile  slide" ]] || fail "the program is not installed executable"
closed=$(find "$dest" -type d ! -perm 0755)
[[ -z $closed ]] || fail "under umask 077, make install made folders not mode 0755: $closed"

# --- Uninstall with another DESTDIR or PREFIX removes nothing ---

# A live prefix of the test's own, and the same under DESTDIR, each holding a file that a
# package put there before.
live="$work/live prefix"
mkdir -p "$live/bin" "$dest$live/bin"
echo "a package's" >"$live/bin/tile  slide"
echo "a package's" >"$dest$live/bin/tile  slide"
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$live" >"$work/install.log" 2>&1 ||
    fail "make install into a second prefix failed: $(cat "$work/install.log")"
# The test's own files are not in the folders compared.
before=$(filesUnder "$dest" && filesUnder "$live")
for wrong in "DESTDIR= PREFIX=$live" "DESTDIR=$dest PREFIX=$work/other prefix" \
    "DESTDIR=$work/other dest PREFIX=$prefix"; do
    wrongDest=${wrong%% PREFIX=*}
    wrongPrefix=${wrong#* PREFIX=}
    if runMake uninstall BUILD_DIR="$build" "$wrongDest" PREFIX="$wrongPrefix" \
        >"$work/uninstall.log" 2>&1; then
        fail "make uninstall $wrong, after installs with other values, succeeded"
    fi
    after=$(filesUnder "$dest" && filesUnder "$live")
    [[ $after == "$before" ]] ||
        fail "make uninstall $wrong removed files: $(diff <(echo "$before") <(echo "$after"))"
    # make's own line about the failed recipe comes after the script's one line.
    message=$(grep -v '^make: \*\*\*' "$work/uninstall.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *"DESTDIR='${wrongDest#DESTDIR=}'"* &&
        $message == *"PREFIX='$wrongPrefix'"* && $message == *"PREFIX='$prefix'"* ]] ||
        fail "make uninstall $wrong does not say in one line what it was given and what" \
            "was installed: $(cat "$work/uninstall.log")"
done

# --- Uninstall removes what install added, and not what was there before ---

# The second prefix first: its program was there before, and stays.
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$live" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall of the second prefix failed: $(cat "$work/uninstall.log")"
[[ -f "$dest$live/bin/tile  slide" && ! -e "$dest$live/share/man/man 6/a page.6" ]] ||
    fail "make uninstall of the second prefix did not remove its page alone:" \
        "$(filesUnder "$dest")"
[[ $(filesUnder "$dest$prefix") == "$(installedList "")" ]] ||
    fail "make uninstall of the second prefix removed the first's files: $(filesUnder "$dest")"
# An install over one of its own earlier files still counts that file as its own.
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install a second time failed: $(cat "$work/install.log")"
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix/" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest$prefix") ]] || fail "make uninstall left: $(filesUnder "$dest")"
[[ $(cat "$live/bin/tile  slide") == "a package's" ]] ||
    fail "make uninstall touched the file that was there before the install"

# An install over files that were all there before adds none: installed once more and
# uninstalled, they stay.
over="$work/over dest"
for file in "${installed[@]}"; do
    mkdir -p "$(dirname "$over$prefix/$file")"
    echo "a package's" >"$over$prefix/$file"
done
for step in install install uninstall; do
    runMake "$step" BUILD_DIR="$build" DESTDIR="$over" PREFIX="$prefix" >"$work/$step.log" 2>&1 ||
        fail "make $step over files that were there before failed: $(cat "$work/$step.log")"
done
[[ $(filesUnder "$over") == "$(installedList "$prefix")" ]] ||
    fail "make uninstall removed files that were there before: $(filesUnder "$over")"

# An install that fails midway, at a file where a folder must go: uninstall removes what it
# wrote.
broken="$work/broken dest"
mkdir -p "$broken$prefix"
echo "not a folder" >"$broken$prefix/share"
if runMake install BUILD_DIR="$build" DESTDIR="$broken" PREFIX="$prefix" >"$work/install.log" 2>&1; then
    fail "make install succeeded with a file in the place of a folder"
fi
runMake uninstall BUILD_DIR="$build" DESTDIR="$broken" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall after a failed install failed: $(cat "$work/uninstall.log")"
[[ $(filesUnder "$broken") == "./${prefix#/}/share" ]] ||
    fail "make uninstall after a failed install left: $(filesUnder "$broken")"

# --- PREFIX as GNU's conventions have it ---

rm -rf "$dest"
if runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="relative prefix" \
    >"$work/relative.log" 2>&1; then
    fail "make install with a relative PREFIX succeeded"
fi
grep -qF "PREFIX must be an absolute path" "$work/relative.log" ||
    fail "make install with a relative PREFIX does not say why it fails: $(cat "$work/relative.log")"
[[ -z $(filesUnder "$dest") && ! -e "$source/relative prefix" ]] ||
    fail "make install with a relative PREFIX installed: $(filesUnder "$dest")"

runMake install BUILD_DIR="$build" DESTDIR="$dest" prefix="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install prefix=... failed: $(cat "$work/install.log")"
[[ $(filesUnder "$dest") == "$(installedList "$prefix")" ]] ||
    fail "make install prefix=... installed, under DESTDIR: $(filesUnder "$dest")"
if runMake install BUILD_DIR="$build" DESTDIR="$dest" prefix=/usr PREFIX="$prefix" \
    >"$work/both.log" 2>&1; then
    fail "make install with prefix and PREFIX that differ succeeded"
fi
grep -qF "differ" "$work/both.log" ||
    fail "make install with prefix and PREFIX that differ does not say so: $(cat "$work/both.log")"

# --- After make clean ---

runMake clean BUILD_DIR="$build" >"$work/clean.log" 2>&1 ||
    fail "make clean failed: $(cat "$work/clean.log")"
[[ ! -e $build/CMakeCache.txt ]] || fail "make clean left the build in $build"
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" prefix="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall after make clean failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest") ]] || fail "make uninstall after make clean left: $(filesUnder "$dest")"

if runMake uninstall BUILD_DIR="$work/never built" >"$work/nothing.log" 2>&1; then
    fail "make uninstall without a record of an install succeeded"
fi
grep -qF "Nothing to uninstall" "$work/nothing.log" ||
    fail "make uninstall without a record of an install does not say so: $(cat "$work/nothing.log")"

# --- sudo make install, then the user's own ---

# Only where this test can become another user who can read the Makefile: not under
# fakeroot, say, nor with the source in root's home.
if (($(id -u) == 0)) &&
    setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$source/Makefile" 2>/dev/null; then
    userBuild="$work/user's build"
    userDest="$work/user's dest"
    fixtureBuild "$userBuild"
    mkdir -p "$userDest"
    chmod 0755 "$work"
    # The user's make made the lock.
    touch "$userBuild/.lock"
    chown -R nobody "$userBuild" "$userDest"
    runMake install BUILD_DIR="$userBuild" DESTDIR="$work/root's dest" PREFIX="$prefix" \
        >"$work/install.log" 2>&1 || fail "make install as root failed: $(cat "$work/install.log")"
    rootOwned=$(find "$userBuild" -user 0)
    [[ -z $rootOwned ]] || fail "make install as root left files of root's: $rootOwned"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL HOME="$userDest" make --no-print-directory -C "$source" -o all install \
        BUILD_DIR="$userBuild" DESTDIR="$userDest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
        fail "the user's make install after root's failed: $(cat "$work/install.log")"
fi

endChecks "make install and uninstall: all checks passed"
