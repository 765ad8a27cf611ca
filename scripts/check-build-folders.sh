#!/usr/bin/env bash
# Which folders are this checkout's build folders: the one judge that every target, make
# clean and .ci/run ask before they write into a folder or empty one.
#
#   check-build-folders.sh [VARIABLE]=FOLDER...  whether make may build in each FOLDER: one
#                                                line on standard output, after its VARIABLE
#                                                when one is given, for each that it may not,
#                                                and then the status is 1
#   check-build-folders.sh --kind FOLDER         the kind of FOLDER, in one line (below)
#   check-build-folders.sh --prepare FOLDER      makes FOLDER a build folder, or fails saying
#                                                why in one line on standard error
#
# A build folder is one that make made, or found empty, and marked at once with
# .tileslide-build-folder, which names this checkout. The kinds of folder:
#   marked        a build folder of this checkout: make builds there and make clean empties it
#   configured    one whose CMake cache names this checkout and that has no mark: configured
#                 before make marked its folders, and cleaned only as CMake cleans a build
#   new           one that is not there yet, or holds nothing but folders and locks
#   foreign WHY   any other: it holds files that no make of this checkout put there
#   refused WHY   one that no build folder may ever be: /, the checkout, a folder that holds
#                 it, a .git and what it holds (a worktree's git folders too), a user's home
#                 or a folder that holds one, a folder of the source (the files git tracks,
#                 or in a tree without git those that make dist listed in it), and one whose
#                 .lock is a symbolic link or no regular file
# A folder that is not there is judged by the place it would have.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
here=$(dirname "$0")
source "$here/lib/common.sh"
checkout=$(realpath -e -- "$here/..")
mark=.tileslide-build-folder
# Written by make dist into the tarball: the tree's files, each ended by a NUL byte.
sourceList=.tileslide-source-files

# under PLACE FOLDER: whether PLACE is FOLDER or lies in it.
under() {
    [[ $1 == "$2" || $1 == "${2%/}"/* ]]
}

# The homes of the password database's users, and HOME, as places, one a line.
homes() {
    {
        getent passwd 2>/dev/null || cat /etc/passwd 2>/dev/null || true
    } | cut -d: -f6
    echo "${HOME:-/}"
}

# The git folders of the checkout: its .git, and when that is a file, as in a worktree,
# the folders that it names.
gitFolders() {
    echo "$checkout/.git"
    if isOwnCheckout "$checkout"; then
        (cd "$checkout" && realpath -m -- "$(git rev-parse --git-dir)" &&
            realpath -m -- "$(git rev-parse --git-common-dir)")
    fi
}

# holdsSourceFiles PLACE: whether PLACE holds files of the checkout's source.
holdsSourceFiles() {
    local file
    under "$1" "$checkout" || return 1
    if isOwnCheckout "$checkout"; then
        [[ -n $(git -C "$checkout" -c safe.directory="$checkout" ls-files -- "$1" 2>/dev/null |
            head -n 1) ]]
    elif [[ -f $checkout/$sourceList ]]; then
        while IFS= read -r -d '' file; do
            if under "$checkout/$file" "$1"; then
                return 0
            fi
        done <"$checkout/$sourceList"
        return 1
    else
        return 1
    fi
}

# Why no build folder may ever be at PLACE, if none may, on standard output.
refusedWhy() {
    local place=$1 folder
    if [[ $place == / ]]; then
        echo "is /"
    elif [[ $place == "$checkout" ]]; then
        echo "is the checkout itself"
    elif under "$checkout" "$place"; then
        echo "holds the checkout"
    elif [[ /$place/ == */.git/* ]]; then
        echo "is a .git folder or lies in one"
    else
        while IFS= read -r folder; do
            if under "$place" "$folder" || under "$folder" "$place"; then
                echo "is the checkout's git folder $folder, lies in it or holds it"
                return
            fi
        done < <(gitFolders)
        while IFS= read -r folder; do
            [[ -n $folder ]] || continue
            folder=$(realpath -m -- "$folder")
            if [[ $place == "$folder" ]]; then
                echo "is the home folder of a user"
                return
            elif under "$folder" "$place"; then
                echo "holds the home folder of a user, $folder"
                return
            fi
        done < <(homes)
        if holdsSourceFiles "$place"; then
            echo "holds files of the checkout's source"
        elif [[ -L $place/.lock || (-e $place/.lock && ! -f $place/.lock) ]]; then
            echo "has a .lock that is a symbolic link or no regular file"
        fi
    fi
}

# isEmpty FOLDER: whether FOLDER holds nothing but folders, locks and the records of
# installs that make install kept there once (see make-install.sh), as make clean leaves one.
isEmpty() {
    [[ -z $(cd "$1" && find . -mindepth 1 ! -type d ! -name .lock ! -path './install-records/*' \
        -print -quit) ]]
}

# The kind of FOLDER, as the head of this script says.
kindOf() {
    local folder=$1 place why source
    place=$(realpath -m -- "$folder")
    why=$(refusedWhy "$place")
    if [[ -n $why ]]; then
        echo "refused $why"
    elif [[ ! -e $place ]]; then
        echo new
    elif [[ ! -d $place ]]; then
        echo "foreign is no folder"
    elif [[ -f $place/$mark && ! -L $place/$mark ]]; then
        source=$(head -n 1 -- "$place/$mark")
        if [[ $(realpath -m -- "$source") == "$checkout" ]]; then
            echo marked
        else
            echo "foreign is the build folder of another checkout, $source"
        fi
    elif [[ -f $place/CMakeCache.txt ]]; then
        source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$place/CMakeCache.txt")
        if [[ $(realpath -m -- "$source") == "$checkout" ]]; then
            echo configured
        else
            echo "foreign is the build folder of another source, $source"
        fi
    elif isEmpty "$place"; then
        echo new
    else
        echo "foreign holds files, and no make of this checkout made it"
    fi
}

# sayWhyNot VARIABLE FOLDER KIND: the line that says why FOLDER, of a kind that is neither
# marked, configured nor new, is no build folder; with what to do, when VARIABLE named it.
sayWhyNot() {
    local variable=$1 folder=$2 kind=$3
    if [[ -n $variable ]]; then
        echo "$variable='$folder' ${kind#* }, which no build folder may be: give $variable a" \
            "folder of its own, or an empty one"
    else
        echo "'$folder' ${kind#* }, which no build folder may be"
    fi
}

# prepare FOLDER: makes FOLDER a build folder, marked, with its lock file.
prepare() {
    local folder=$1 kind
    kind=$(kindOf "$folder")
    if [[ $kind == new ]]; then
        mkdir -p -- "$folder"
        # Never over a file, should another make mark the folder at the same time.
        (set -o noclobber && echo "$checkout" >"$folder/$mark") 2>/dev/null || true
        kind=$(kindOf "$folder")
    fi
    case $kind in
    marked | configured) "$here/lib/lock-file.pl" make "$folder/.lock" ;;
    *)
        sayWhyNot "" "$folder" "$kind" >&2
        return 1
        ;;
    esac
}

if [[ ${1:-} == --kind && $# == 2 ]]; then
    kindOf "$2"
    exit 0
elif [[ ${1:-} == --prepare && $# == 2 ]]; then
    prepare "$2"
    exit
elif [[ ${1:-} == --* ]]; then
    usage "[VARIABLE]=FOLDER..." "--kind FOLDER" "--prepare FOLDER"
fi

refused=0
for setting in "$@"; do
    variable=${setting%%=*}
    folder=${setting#*=}
    kind=$(kindOf "$folder")
    case $kind in
    marked | configured | new) continue ;;
    esac
    sayWhyNot "$variable" "$folder" "$kind"
    refused=1
done
exit "$refused"
