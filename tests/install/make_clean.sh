#!/usr/bin/env bash
# Checks that make clean, typed in a checkout, removes only what this checkout's builds made:
# - a build into the checkout itself, a folder that holds it, a link to it, or a folder of
#   its source is refused before anything is written, in one line that names the variable;
# - make clean refuses, in one line each and with a failing status, a build folder that is
#   the checkout or a folder of its source (even one that CMake built in), holds the
#   checkout, or is the home folder, and still empties the others;
# - a folder that is no build folder of this checkout, given in any of the folder variables
#   or exported as a user exports BUILD_DIR for another project, is left alone with one line
#   saying why: one with no CMake cache, one of another source's, one with a lock of its own;
# - the checkout's own build folders and CI's logs are emptied but for their locks, and a
#   second make clean has nothing to say.
#
#   make_clean.sh SOURCE_DIR CMAKE
set -euo pipefail
source=${1:?usage: make_clean.sh SOURCE_DIR CMAKE}
cmake=${2:?usage: make_clean.sh SOURCE_DIR CMAKE}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# The checkout and what lies around it; the test's logs, and a build folder of the
# checkout's, apart from them, so that a folder that holds the checkout holds neither.
work="$top/work"
logs="$top/logs"
ownClang="$top/own clang build"
mkdir -p "$work" "$logs"

# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
# shellcheck source=SCRIPTDIR/throwaway_checkout.sh
. "$(dirname "$0")/throwaway_checkout.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
. "$(dirname "$0")/../lib/plain-make.sh"

checkout="$work/the checkout"
committedCheckout "$source" "$checkout"
echo "not committed yet" >"$checkout/an edit"
home="$work/the home"
mkdir -p "$home"

# make in the checkout as a user types it, with the environment's folder variables only
# where a case sets them.
runMake() {
    (cd "$checkout" && env "${withoutMakeSettings[@]}" HOME="$home" ${exported:+"$exported"} \
        make --no-print-directory NO_SETUP=1 "$@")
}
exported=

# Every file and folder under FOLDER, with a digest of each file's contents.
snapshot() {
    (cd "$1" && find . -path ./.git -prune -o -print | sort && find . -path ./.git -prune -o \
        -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

# ownBuild FOLDER: a build of the checkout in FOLDER, as make's targets leave one: marked as
# the checkout's when made.
ownBuild() {
    mkdir -p "$1"
    realpath -- "$checkout" >"$1/.tileslide-build-folder"
    "$cmake" -S "$checkout" -B "$1" >/dev/null
    mkdir -p "$1/sub"
    echo made >"$1/sub/object.o"
}

# The lines of LOG that are not make's own.
messages() {
    grep -v -e '^\./scripts/clean-build-folders\.sh ' -e '^	' -e '^make: \*\*\*' "$1" || true
}

# --- Building into the checkout ---

ln -s "$checkout" "$work/link to checkout"
before=$(snapshot "$work")
for setting in "BUILD_DIR=." "BUILD_DIR=.." "BUILD_DIR=$checkout/" "BUILD_DIR=$work/link to checkout" \
    "BUILD_DIR=scripts" "SANITIZE_DIR=." "CLANG_DIR=.." "PACKAGE_DIR=."; do
    if runMake "$setting" >"$logs/make.log" 2>&1; then
        fail "make $setting succeeded"
    fi
    message=$(cat "$logs/make.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *"${setting%%=*}='${setting#*=}'"* ]] ||
        fail "make $setting does not say in one line that names ${setting%%=*} why it is refused:" \
            "$(cat "$logs/make.log")"
    [[ $(snapshot "$work") == "$before" ]] || fail "make $setting wrote:" \
        "$(diff <(echo "$before") <(snapshot "$work") | head -5)"
done

# --- Build folders that no build folder can be ---

# The checkout and a folder of its source with the cache of a build in place, as CMake lets
# one build, and a home folder that even holds a build of the checkout: none is emptied, and
# the checkout's own build folder still is.
for folder in "$checkout" "$checkout/scripts"; do
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$checkout" >"$folder/CMakeCache.txt"
done
ownBuild "$home"
for setting in "BUILD_DIR=.|$checkout" "BUILD_DIR=scripts|$checkout/scripts" "BUILD_DIR=..|$work" \
    "BUILD_DIR=$home|$home"; do
    folder=${setting#*|}
    ownBuild "$ownClang"
    before=$(snapshot "$folder")
    if runMake clean "${setting%|*}" CLANG_DIR="$ownClang" >"$logs/clean.log" 2>&1; then
        fail "make clean ${setting%|*} succeeded"
    fi
    message=$(messages "$logs/clean.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *"refused"* ]] ||
        fail "make clean ${setting%|*} does not say in one line that it refuses: $(cat "$logs/clean.log")"
    [[ $(snapshot "$folder") == "$before" ]] || fail "make clean ${setting%|*} removed:" \
        "$(diff <(echo "$before") <(snapshot "$folder") | head -5)"
    [[ ! -e $ownClang/sub ]] ||
        fail "make clean ${setting%|*} left the checkout's own build folder as it was"
done
[[ -d $checkout/.git && $(cat "$checkout/an edit") == "not committed yet" ]] ||
    fail "make clean touched the checkout's repository or its edits"
rm "$checkout/CMakeCache.txt" "$checkout/scripts/CMakeCache.txt"

# --- Folders of other projects ---

others="$work/other project"
mkdir -p "$others/source"
cat >"$others/source/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(other NONE)
EOF
# Each kind of folder that is no build folder of this checkout.
for kind in plain "another source's build"; do
    folder="$others/$kind"
    if [[ $kind == plain ]]; then
        mkdir -p "$folder"
    else
        "$cmake" -S "$others/source" -B "$folder" >/dev/null
    fi
    mkdir -p "$folder/sub"
    echo "the other project's" >"$folder/sub/file"
    echo "the other project's own lock" >"$folder/.lock"
    for variable in BUILD_DIR SANITIZE_DIR CLANG_DIR PACKAGE_DIR CI_LOGS_DIR CI_PACKAGE_DIR; do
        # The checkout's own folder, which make clean must still empty.
        own=$checkout/build
        [[ $variable != BUILD_DIR && $variable != PACKAGE_DIR ]] || own=$checkout/build-sanitize
        ownBuild "$own"
        before=$(snapshot "$folder")
        # BUILD_DIR as a user exports it; the others given to make.
        if [[ $variable == BUILD_DIR ]]; then
            exported="BUILD_DIR=$folder" runMake clean >"$logs/clean.log" 2>&1 ||
                fail "make clean with BUILD_DIR exported as $kind failed: $(cat "$logs/clean.log")"
        else
            runMake clean "$variable=$folder" >"$logs/clean.log" 2>&1 ||
                fail "make clean $variable=$kind failed: $(cat "$logs/clean.log")"
        fi
        [[ $(snapshot "$folder") == "$before" ]] || fail "make clean $variable=$kind removed:" \
            "$(diff <(echo "$before") <(snapshot "$folder") | head -5)"
        message=$(messages "$logs/clean.log")
        [[ $(wc -l <<<"$message") == 1 && $message == *"left alone: '$folder'"* ]] ||
            fail "make clean $variable=$kind does not say in one line why it leaves it:" \
                "$(cat "$logs/clean.log")"
        [[ ! -e $own/sub ]] || fail "make clean $variable=$kind left $own as it was"
    done
done

# --- The checkout's own folders ---

ownBuild "$checkout/build"
ownBuild "$checkout/build/package"
echo "ok true" >"$logs/checks"
TILESLIDE_CI_CHECKS="$logs/checks" "$checkout/.ci/run" >"$logs/ci.log" 2>&1 ||
    fail ".ci/run with one check that passes failed: $(cat "$logs/ci.log")"
[[ -f $checkout/build-ci/ok.log ]] || fail ".ci/run left no log in build-ci"
runMake clean >"$logs/clean.log" 2>&1 || fail "make clean failed: $(cat "$logs/clean.log")"
for folder in build build/package build-ci; do
    left=$(cd "$checkout/$folder" && find . -mindepth 1 ! -name .lock ! -name .tileslide-build-folder \
        ! -name package)
    [[ -z $left && -f $checkout/$folder/.lock && -f $checkout/$folder/.tileslide-build-folder ]] ||
        fail "make clean did not empty $folder but for its lock and mark: $(xargs <<<"$left")"
done
[[ -z $(messages "$logs/clean.log") ]] || fail "make clean said: $(cat "$logs/clean.log")"
runMake clean >"$logs/clean.log" 2>&1 || fail "make clean a second time failed: $(cat "$logs/clean.log")"
[[ -z $(messages "$logs/clean.log") ]] || fail "make clean a second time said: $(cat "$logs/clean.log")"

endChecks "make clean: all checks passed"
