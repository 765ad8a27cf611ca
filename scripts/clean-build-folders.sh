#!/usr/bin/env bash
# make clean: empties each build folder given, once no make builds in any of them, and holds
# their locks until it is done, since one folder may lie in another (build/package).
#
#   clean-build-folders.sh FOLDER...
#
# Only what this checkout's builds made is removed. A folder is a build folder of this
# checkout when its CMake cache names this checkout as its source, or when it holds the mark
# that .ci/run leaves in its logs' folder, naming this checkout. Any other folder is left
# alone with one line saying why, and the others are still emptied. A folder that no build
# folder can be (see check-build-folders.sh) is refused in the same way, and then the status
# is 1.
#
# Each folder keeps its lock, which a make waiting for it holds open: a lock made anew would
# let a third make build beside that one. A lock that is there is only read, never written,
# so that another project's file of that name stays untouched; one is made only in a build
# folder of this checkout's.
set -euo pipefail
here=$(dirname "$0")
checkout=$(realpath -e -- "$here/..")
mark=.tileslide-build-folder
# What stays: the locks, and the records that make install kept in the build folder before
# it kept them with the installed files, which the next make install or uninstall takes over.
kept=(! -name .lock ! -path './install-records/*')

# Says on standard output why FOLDER is no build folder of this checkout, if it is not.
notOurs() {
    local cache=$1/CMakeCache.txt source
    if [[ -f $cache ]]; then
        source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    elif [[ -f $1/$mark ]]; then
        source=$(head -n 1 -- "$1/$mark")
    else
        echo "'$1' is no build folder of this checkout: it has no CMake cache, and no $mark"
        return
    fi
    if [[ $(realpath -m -- "$source") != "$checkout" ]]; then
        echo "'$1' is the build folder of another source, $source"
    fi
}

# Whether FOLDER holds anything but what stays and folders: one that a make clean left has
# nothing else.
holdsFiles() {
    [[ -n $(cd "$1" && find . -mindepth 1 ! -type d "${kept[@]}" -print -quit) ]]
}

# waitForBuild FOLDER: holds FOLDER's lock, once no make builds there, until the script ends.
waitForBuild() {
    local lock
    if [[ -f $1/.lock ]]; then
        exec {lock}<"$1/.lock"
    elif [[ -z $(notOurs "$1") ]]; then
        exec {lock}>>"$1/.lock"
    else
        return 0
    fi
    flock -n "$lock" || {
        echo "waiting for another build in $1"
        flock "$lock"
    }
}

refused=0
folders=()
for folder in "$@"; do
    [[ -d $folder ]] || continue
    if ! "$here/check-build-folders.sh" "=$folder" | sed 's/^/make clean: refused: /'; then
        refused=1
        continue
    fi
    waitForBuild "$folder"
    folders+=("$folder")
done
for folder in "${folders[@]}"; do
    # A folder that lay in one emptied before may be gone.
    if [[ ! -d $folder ]] || ! holdsFiles "$folder"; then
        continue
    fi
    why=$(notOurs "$folder")
    if [[ -n $why ]]; then
        echo "make clean: left alone: $why"
        continue
    fi
    # Paths from the folder itself, which may hold what find takes for a pattern.
    (cd "$folder" && find . -mindepth 1 ! -type d "${kept[@]}" -delete &&
        find . -mindepth 1 -depth -type d -empty -delete)
done
exit "$refused"
