#!/usr/bin/env bash
# Whether folders may serve this checkout's builds. A build folder is emptied by make clean,
# so it can never be the checkout itself, a folder that holds the checkout, a folder of the
# checkout that holds files git tracks (src, say), the home folder or /: one line names each
# such folder, after its VARIABLE when one is given, on standard output, and the status is
# 1. A folder that does not exist yet is judged by the place it would have.
#
#   check-build-folders.sh [VARIABLE]=FOLDER...
set -euo pipefail
checkout=$(realpath -e -- "$(dirname "$0")/..")
home=$(realpath -m -- "${HOME:-/}")

refused=0
for setting in "$@"; do
    variable=${setting%%=*}
    folder=${setting#*=}
    place=$(realpath -m -- "$folder")
    why=
    if [[ $place == / ]]; then
        why="is /"
    elif [[ $place == "$checkout" ]]; then
        why="is the checkout itself"
    elif [[ $checkout == "$place"/* ]]; then
        why="holds the checkout"
    elif [[ $place == "$home" ]]; then
        why="is the home folder"
    elif [[ $place == "$checkout"/* && -n $(git -C "$checkout" -c safe.directory="$checkout" ls-files -- "$place" 2>/dev/null |
        head -n 1) ]]; then
        why="holds files of the checkout's source"
    fi
    if [[ -n $why ]]; then
        if [[ -n $variable ]]; then
            echo "$variable='$folder' $why, which no build folder may be: give $variable a" \
                "folder of its own"
        else
            echo "'$folder' $why, which no build folder may be"
        fi
        refused=1
    fi
done
exit "$refused"
