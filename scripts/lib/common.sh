# shellcheck shell=bash
# What the scripts share; sourced, not run, after `set -euo pipefail`. Sourcing it defines
# functions and nothing else: no variable is set and no trap is laid until one is called.
#
# die MESSAGE... and usage FORM... end a script, the one for a failure, the other for
# arguments it does not take; thisCheckout names the checkout that the script is in.
#
# copySourceTree PROJECT FOLDER copies the files of a source tree, a checkout or an unpacked
# release tarball alike, without its build folders, and with no git needed for a tarball.

# die MESSAGE...: ends the script with status 1, the message on standard error after the
# script's name.
die() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# usage FORM...: ends the script with status 2, saying how it is run, each FORM of its
# arguments on a line of its own.
usage() {
    local form lead="usage:"
    for form in "$@"; do
        echo "$lead $0 $form" >&2
        lead="      "
    done
    exit 2
}

# The top of the checkout that the script is in, as git names it: a worktree's own too.
# Elsewhere, such as in an unpacked release tarball, even one inside another checkout, it
# ends the script saying so in one line.
thisCheckout() {
    local project
    project=$(realpath "$(dirname "$0")/..")
    isOwnCheckout "$project" ||
        die "needs a git checkout, whose committed HEAD it takes: $project is not one"
    git -C "$project" rev-parse --show-toplevel
}

# isOwnCheckout FOLDER: whether FOLDER is the top of a git checkout. A tree unpacked inside
# another checkout is not: that one is someone else's.
isOwnCheckout() {
    local top
    top=$(git -C "$1" rev-parse --show-toplevel 2>/dev/null) && [[ $top -ef $1 ]]
}

# sourceTreeFiles PROJECT: the files of the project's source, relative to it, each ended by
# a NUL byte. In a checkout of its own, the files git tracks, as they stand in the work tree
# (none that was deleted there); in any other tree, such as an unpacked release tarball,
# every file but those of a .git and of the build folders, which say they are ones by
# CMake's cache, by the lock file that make's builds leave in them, or by the mark that
# .ci/run leaves in its logs' folder.
sourceTreeFiles() {
    local file
    if isOwnCheckout "$1"; then
        git -C "$1" ls-files -z | while IFS= read -r -d '' file; do
            if [[ -e $1/$file || -L $1/$file ]]; then
                printf '%s\0' "$file"
            fi
        done
    else
        (cd "$1" && find . \( -name .git -o -type d \( -exec test -e '{}/CMakeCache.txt' \; \
            -o -exec test -e '{}/.lock' \; -o -exec test -e '{}/.tileslide-build-folder' \; \) \) \
            -prune -o ! -type d -printf '%P\0')
    fi
}

# copySourceTree PROJECT FOLDER: copies the files of sourceTreeFiles PROJECT into FOLDER,
# which it makes, with their modes and time stamps.
copySourceTree() {
    mkdir -p "$2"
    sourceTreeFiles "$1" |
        tar -C "$1" --create --no-recursion --null --files-from=- --file=- |
        tar -C "$2" --extract --file=-
}
