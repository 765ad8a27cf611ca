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
# - the checkout's own build folders and CI's logs are emptied but for their locks and marks,
#   and a second make clean has nothing to say;
# - make, typed with BUILD_DIR or another folder variable naming a .git, a user's documents,
#   a folder of projects (exported too), another user's home as the password database gives
#   it or a folder that holds it, or a folder whose lock is a link to a user's file or a
#   FIFO, is refused in one line that names the variable, and writes nothing;
# - make clean refuses a .git, a user's home and a folder that holds one, and cleans a folder
#   that make configured before it marked its folders only as CMake cleans a build, leaving
#   every file that was there before;
# - a folder that make makes, or finds empty, is marked, its lock is never written, and make
#   clean empties it, with what was put there by hand, but for its lock and mark;
# - in an unpacked release tarball, a folder of the source is refused by make and by make
#   clean, even with a mark and a CMake cache in it.
# - every example of HACKING.md's section on build folders that lies in the checkout or the
#   home folder is refused, as the page says.
#
#   make_clean.sh SOURCE_DIR CMAKE
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 2)) || usage "SOURCE_DIR CMAKE"
source=$1
cmake=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# The checkout and what lies around it; the test's logs, and a build folder of the
# checkout's, apart from them, so that a folder that holds the checkout holds neither.
work="$top/work"
logs="$top/logs"
ownClang="$top/own clang build"
mkdir -p "$work" "$logs"

# shellcheck source=SCRIPTDIR/../lib/throwaway-checkout.sh
source "$(dirname "$0")/../lib/throwaway-checkout.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"

checkout="$work/the checkout"
committedCheckout "$source" "$checkout"
echo "not committed yet" >"$checkout/an edit"
home="$work/the home"
mkdir -p "$home"

# Another user of the machine, whose home the password database gives: getent's stand-in
# lists that user alone.
otherHome="$work/homes/another user"
mkdir -p "$otherHome" "$top/bin"
printf '#!/bin/sh\necho "another:x:1001:1001::%s:/bin/sh"\n' "$otherHome" >"$top/bin/getent"
chmod +x "$top/bin/getent"

# make in the checkout, or in TREE, as a user types it, with the environment's folder
# variables only where a case sets them.
runMakeIn() {
    local tree=$1
    shift
    (cd "$tree" && env "${withoutMakeSettings[@]}" HOME="$home" PATH="$top/bin:$PATH" \
        ${exported:+"$exported"} make --no-print-directory NO_SETUP=1 "$@")
}
runMake() {
    runMakeIn "$checkout" "$@"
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

# --- Folders that make did not make ---

# A user's documents, a folder of projects with a repository in it, a shared folder whose
# lock is a link to a user's file, and one whose lock is a FIFO.
documents="$home/Documents"
mkdir -p "$documents" "$work/projects/another/.git" "$work/shared" "$work/piped"
echo "a thesis" >"$documents/thesis.tex"
echo "a photo" >"$documents/photo.jpg"
echo "another project's history" >"$work/projects/another/.git/HEAD"
echo "a user's own file" >"$work/a user's file"
ln -s "$work/a user's file" "$work/shared/.lock"
mkfifo "$work/piped/.lock"

# Each is refused before anything is written, in one line that names the variable: the
# setting, and the target that is typed with it.
before=$(snapshot "$work")
for setting in "BUILD_DIR=.git|all" "BUILD_DIR=.git/objects|all" "BUILD_DIR=$checkout/.git|dist" \
    "BUILD_DIR=$documents|all" "SANITIZE_DIR=$documents|test-sanitize" \
    "BUILD_DIR=$work/projects|dist" "BUILD_DIR=$otherHome|all" "CLANG_DIR=$work/homes|all" \
    "BUILD_DIR=$work/shared|dist" "PACKAGE_DIR=$work/piped|package"; do
    target=${setting#*|}
    setting=${setting%|*}
    if runMake "$target" "$setting" >"$logs/make.log" 2>&1; then
        fail "make $target $setting succeeded"
    fi
    message=$(cat "$logs/make.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *"${setting%%=*}='${setting#*=}'"* ]] ||
        fail "make $target $setting does not say in one line that names ${setting%%=*} why it" \
            "is refused: $message"
    [[ $(snapshot "$work") == "$before" ]] || fail "make $target $setting wrote:" \
        "$(diff <(echo "$before") <(snapshot "$work") | head -5)"
done
# A folder of projects exported as BUILD_DIR, as a user exports it for one of them.
if exported="BUILD_DIR=$work/projects" runMake >"$logs/make.log" 2>&1; then
    fail "make with BUILD_DIR exported as a folder of projects succeeded"
fi
[[ $(snapshot "$work") == "$before" ]] || fail "make with BUILD_DIR exported as a folder of" \
    "projects wrote: $(diff <(echo "$before") <(snapshot "$work") | head -5)"

# make clean refuses what no build folder may be, and fails; it leaves alone any other folder
# that it did not make, such as one that make configured before it marked its folders, of
# which it cleans only what CMake's build made and CMake's own files. Each setting | what
# make clean does | the folder whose files, as they were before CMake or make configured
# there, it must leave as they were.
declare -A unconfigured=()
# Every file and folder under FOLDER, with a digest of each file.
filesOf() {
    (cd "$1" && find . ! -name .lock | sort && find . -type f ! -name .lock -print0 | sort -z |
        xargs -0 -r sha256sum)
}
for folder in "$documents" "$work/projects"; do
    unconfigured[$folder]=$(filesOf "$folder")
    "$cmake" -S "$checkout" -B "$folder" >/dev/null
done
ownBuild "$otherHome"
gitFolder=$(git -C "$checkout" rev-parse --absolute-git-dir)
for setting in "BUILD_DIR=.git|refused|$gitFolder" "BUILD_DIR=$otherHome|refused|$otherHome" \
    "CLANG_DIR=$work/homes|refused|$work/homes" "BUILD_DIR=$documents|cleaned|$documents" \
    "BUILD_DIR=$work/projects|cleaned|$work/projects" "BUILD_DIR=$work/shared|refused|$work/shared" \
    "BUILD_DIR=$work/projects/another/.git|refused|$work/projects/another"; do
    IFS='|' read -r setting verdict folder <<<"$setting"
    before=${unconfigured[$folder]:-$(filesOf "$folder")}
    status=0
    runMake clean "$setting" >"$logs/clean.log" 2>&1 || status=$?
    if [[ $verdict == refused ]]; then
        ((status != 0)) || fail "make clean $setting succeeded"
        [[ $(messages "$logs/clean.log") == "make clean: refused: "* ]] ||
            fail "make clean $setting does not say that it refuses: $(cat "$logs/clean.log")"
    else
        ((status == 0)) || fail "make clean $setting failed: $(cat "$logs/clean.log")"
        [[ ! -e $folder/CMakeCache.txt && ! -e $folder/CMakeFiles ]] ||
            fail "make clean $setting left CMake's own files"
    fi
    gone=$(comm -23 <(echo "$before" | sort) <(filesOf "$folder" | sort))
    [[ -z $gone ]] || fail "make clean $setting removed or changed: $(head -5 <<<"$gone")"
done
[[ $(cat "$documents/thesis.tex") == "a thesis" && $(cat "$work/a user's file") == "a user's own file" &&
    -f $work/projects/another/.git/HEAD && -d $checkout/.git/objects ]] ||
    fail "make clean removed a user's files or a repository"

# A checkout whose git folder lies elsewhere, as a worktree's or git init --separate-git-dir's
# does: make and make clean refuse that folder and what it holds.
separate="$work/separate checkout"
throwawayCheckout "$source" "$separate"
git init -q --separate-git-dir "$work/its git" "$separate"
git -C "$separate" add -A
git -C "$separate" -c user.name=test -c user.email=test@invalid commit -q -m "the fixture"
before=$(snapshot "$work/its git")
for setting in "all|BUILD_DIR=$work/its git" "clean|BUILD_DIR=$work/its git" \
    "clean|CLANG_DIR=$work/its git/objects"; do
    if runMakeIn "$separate" "${setting%%|*}" "${setting#*|}" >"$logs/make.log" 2>&1; then
        fail "make ${setting/|/ } succeeded in a checkout whose git folder lies elsewhere"
    fi
    [[ $(snapshot "$work/its git") == "$before" ]] ||
        fail "make ${setting/|/ } changed the checkout's git folder"
done

# --- What the contributor's page says make refuses ---

# Each example that HACKING.md's section on build folders gives, `BUILD_DIR=...`, is refused
# in the checkout, which holds a source folder as the project does, and writes nothing.
# Those at an absolute place are left out, since make is never let near the real /.
mkdir -p "$checkout/src"
echo "int main();" >"$checkout/src/main.cpp"
git -C "$checkout" add src
git -C "$checkout" -c user.name=test -c user.email=test@invalid commit -q -m "a source folder"
# shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
examples=$(sed -n '/^### Build folders$/,/^### /p' "$source/HACKING.md" |
    grep -o '`BUILD_DIR=[^`]*`' | tr -d '`' | sort -u)
[[ $(wc -l <<<"$examples") -ge 4 ]] ||
    fail "HACKING.md's section on build folders gives few examples: $examples"
before=$(snapshot "$work")
while IFS= read -r example; do
    value=${example#BUILD_DIR=}
    [[ $value != /* ]] || continue
    value=${value/#\~/$home}
    if runMake BUILD_DIR="$value" >"$logs/make.log" 2>&1; then
        fail "make $example, which HACKING.md says is refused, succeeded"
    fi
    [[ $(snapshot "$work") == "$before" ]] || fail "make $example wrote:" \
        "$(diff <(echo "$before") <(snapshot "$work") | head -5)"
done <<<"$examples"

# --- The folders that make makes ---

# One that is not there, and one that is there empty, are made build folders and marked;
# make clean then empties them, with what a person put there by hand, but for the mark and
# the lock. A lock that is there already is opened and never written.
mkdir -p "$work/empty"
for folder in "$work/new/build" "$work/empty"; do
    runMake dist BUILD_DIR="$folder" >"$logs/dist.log" 2>&1 ||
        fail "make dist BUILD_DIR=$folder failed: $(cat "$logs/dist.log")"
    [[ $(cat "$folder/.tileslide-build-folder" 2>&1) == "$(realpath -- "$checkout")" ]] ||
        fail "make dist did not mark $folder as the checkout's"
    echo "put here by hand" >"$folder/notes"
    echo "another tool's" >"$folder/.lock"
    runMake dist BUILD_DIR="$folder" >"$logs/dist.log" 2>&1 ||
        fail "make dist BUILD_DIR=$folder a second time failed: $(cat "$logs/dist.log")"
    [[ $(cat "$folder/.lock") == "another tool's" ]] || fail "make dist wrote into the lock of $folder"
    runMake clean BUILD_DIR="$folder" >"$logs/clean.log" 2>&1 ||
        fail "make clean BUILD_DIR=$folder failed: $(cat "$logs/clean.log")"
    left=$(cd "$folder" && find . -mindepth 1 | sort | xargs)
    [[ $left == "./.lock ./.tileslide-build-folder" ]] ||
        fail "make clean BUILD_DIR=$folder left $left, not its lock and mark alone"
done

# --- A release tarball, where no git says what the source is ---

runMake dist BUILD_DIR="$work/dist" >"$logs/dist.log" 2>&1 || fail "make dist failed: $(cat "$logs/dist.log")"
mkdir -p "$work/unpacked"
tar -C "$work/unpacked" -xzf "$work/dist/"*.tar.gz
tree=$(echo "$work/unpacked/"*)
before=$(snapshot "$work")
if runMakeIn "$tree" BUILD_DIR=scripts >"$logs/make.log" 2>&1; then
    fail "make BUILD_DIR=scripts succeeded in an unpacked tarball"
fi
[[ $(wc -l <"$logs/make.log") == 1 && $(cat "$logs/make.log") == *"BUILD_DIR='scripts'"* ]] ||
    fail "make BUILD_DIR=scripts in an unpacked tarball does not say in one line why it is" \
        "refused: $(cat "$logs/make.log")"
[[ $(snapshot "$work") == "$before" ]] || fail "make BUILD_DIR=scripts in an unpacked tarball" \
    "wrote: $(diff <(echo "$before") <(snapshot "$work") | head -5)"
# Even a folder of the source with a mark and a CMake cache, as a build leaves them.
realpath -- "$tree" >"$tree/scripts/.tileslide-build-folder"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$(realpath -- "$tree")" >"$tree/scripts/CMakeCache.txt"
before=$(snapshot "$tree")
if runMakeIn "$tree" clean BUILD_DIR=scripts >"$logs/clean.log" 2>&1; then
    fail "make clean BUILD_DIR=scripts succeeded in an unpacked tarball"
fi
[[ $(snapshot "$tree") == "$before" ]] || fail "make clean BUILD_DIR=scripts in an unpacked" \
    "tarball removed: $(diff <(echo "$before") <(snapshot "$tree") | head -5)"

endChecks "make clean: all checks passed"
