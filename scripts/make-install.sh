#!/usr/bin/env bash
# make install and make uninstall, for the game built in BUILD_DIR, into PREFIX under
# DESTDIR (from the environment, as GNU's targets take it):
#   make-install.sh install BUILD_DIR PREFIX [BUILD...]  runs the command BUILD, the build,
#                                           then cmake --install, and records what it added
#   make-install.sh uninstall BUILD_DIR PREFIX  removes what the record lists, and the record
#   make-install.sh check DESTDIR PREFIX [prefix]  says in one line, for the Makefile, which
#                                           value no install may be given, if one may not
#
# A DESTDIR or PREFIX that holds a backslash, which CMake takes for a folder separator where
# it writes, a semicolon, which it takes for a list's, a quote, a dollar sign, a backquote or
# a control character is refused before anything is written, in one line.
#
# The record lies with the installed files, as a package manager's lists do, in
# DESTDIR/PREFIX/lib/tileslide/install-record: it lasts as long as they do, whatever becomes
# of the build folder, and any clone's make uninstall finds it. It lists, as the installed
# system sees them (without DESTDIR), every file that a make install added there, then
# every folder that one made, with a slash at its end. A file that was there before the
# first make install is not in it, even though an install writes over it: it may be a
# package's, and uninstall leaves it. Uninstall removes the folders once empty, and no other.
#
# Uninstall trusts no line of the record: it removes a file only where the line names it as
# one path, normalised, under PREFIX, and where it is a file or a symbolic link; a record
# with any other line is refused whole, in one line, and nothing is removed. Nor does it
# remove anything before it knows that it can remove it all.
#
# An install and an uninstall of one DESTDIR and PREFIX take turns, through a lock beside the
# record, install-record.lock, so that neither reads the record while the other writes it.
#
# The build folder keeps a list of where its installs went, BUILD_DIR/installed-into, only
# so that an uninstall given other values can name them.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/locks.sh"

# Why VALUE may be no part of an installed path, if it may not.
oddWhy() {
    local LC_ALL=C
    case $1 in
    *\\*) echo "holds a backslash, which CMake would take for a folder separator" ;;
    *\;*) echo "holds a semicolon, which CMake would take for a list separator" ;;
    *[\"\'\$\`]*) echo "holds a quote, a dollar sign or a backquote, which a shell would read" ;;
    *[[:cntrl:]]*) echo "holds a newline or another control character" ;;
    esac
}

# refuseOdd NAME VALUE: says in one line why VALUE may not be NAME, and fails, if it may not.
refuseOdd() {
    local why
    why=$(oddWhy "$2")
    [[ -n $why ]] || return 0
    echo "$1=$(printf '%q' "$2") $why: neither DESTDIR nor PREFIX may hold one"
    return 1
}

if [[ ${1:-} == check ]] && (($# == 3 || $# == 4)); then
    # One line at most: the first value refused.
    if refuseOdd DESTDIR "$2" && refuseOdd PREFIX "$3"; then
        refuseOdd prefix "${4:-}" || true
    fi
    exit 0
fi
if (($# < 3)) || [[ $1 != install && $1 != uninstall ]] || [[ $1 == uninstall && $# != 3 ]]; then
    usage "install BUILD_DIR PREFIX [BUILD...]" "uninstall BUILD_DIR PREFIX" \
        "check DESTDIR PREFIX [prefix]"
fi
action=$1
build=$2
destdir=${DESTDIR:-}
refused=$(refuseOdd DESTDIR "$destdir" && refuseOdd PREFIX "$3") || die "$refused"
[[ $3 == /* ]] || die "PREFIX must be an absolute path, as GNU's prefix is, not '$3'"
# One spelling for one place, so that /usr/local/ and /usr/local are one install and every
# path said is the place itself.
prefix=$(realpath -m -s -- "$3")
if [[ -n $destdir ]]; then
    destdir=$(realpath -m -s -- "$destdir")
fi
recordFolder=${prefix%/}/lib/tileslide
record=$destdir$recordFolder/install-record
installLock=$record.lock
installedInto=$build/installed-into
# Where make install kept the record before, in the build folder, under a name made from
# DESTDIR and PREFIX, with those two on its first lines: the next install or uninstall takes
# it over, and make clean keeps it until then.
oldRecord=$build/install-records/$(printf '%s\n%s\n' "$destdir" "$prefix" | sha256sum | cut -d' ' -f1)
thisInstall="DESTDIR='$destdir' PREFIX='$prefix'"

# Reads the records that there are, this install's and an old one, into the arrays
# recordedFiles and recordedFolders.
readRecords() {
    recordedFiles=()
    recordedFolders=()
    local file
    for file in "$record" "$oldRecord"; do
        if [[ -f $file ]]; then
            readRecord "$file"
        fi
    done
}

# under PATH FOLDER: whether PATH lies in FOLDER, as paths are spelt.
under() {
    [[ $1 == "${2%/}"/* ]]
}

# Adds RECORD's files and folders to the arrays recordedFiles and recordedFolders, or ends
# the script, saying so in one line, at a line that names no path that an install into
# PREFIX makes: a file under PREFIX, or a folder under it or above it. Each must be spelt as
# the one path it is, with no `..`, `.` or doubled slash, and none may be the record or its
# lock. An old record in the build folder begins with its DESTDIR and PREFIX.
readRecord() {
    local line path
    while IFS= read -r line || [[ -n $line ]]; do
        path=${line%/}
        if [[ -z $line || ($1 == "$oldRecord" && ($line == DESTDIR=* || $line == PREFIX=*)) ]]; then
            continue
        elif [[ $line == /* && -z $(oddWhy "$line") &&
            $(realpath -m -s -- "$path") == "$path" ]]; then
            if [[ $line == */ ]] && { under "$path" "$prefix" || [[ $path == "$prefix" ]] ||
                under "$prefix" "${path:-/}"; }; then
                recordedFolders+=("$path")
                continue
            elif [[ $line != */ && $line != "$recordFolder"/install-record* ]] &&
                under "$line" "$prefix"; then
                recordedFiles+=("$line")
                continue
            fi
        fi
        die "refused: the record $1 has a line that names no path an install into" \
            "PREFIX='$prefix' makes, so nothing is removed: $(printf '%q' "$line")"
    done <"$1"
}

# Each folder above FILE, an absolute path as the installed system sees it, that is not
# there under DESTDIR, one a line, the deepest first.
missingFoldersAbove() {
    local folder=${1%/*}
    while [[ $folder == /?* && ! -e $destdir$folder && ! -L $destdir$folder ]]; do
        echo "$folder"
        folder=${folder%/*}
    done
}

# Holds the lock of this DESTDIR and PREFIX's installs, taken again when an uninstall removed
# it while it was waited for. An install makes the lock's folder, and the folders above it,
# which recordFolderMade lists, as missingFoldersAbove does, when this install made them. An
# uninstall holds it only where an install made its folder: where an uninstall waited for
# removed the folder, nothing is left to lock, nor to remove.
lockInstalls() {
    local status=0
    while :; do
        if [[ $action == install ]]; then
            recordFolderMade=$(missingFoldersAbove "$recordFolder/install-record")
            mkdir -p -- "$destdir$recordFolder"
        elif [[ ! -d $destdir$recordFolder ]]; then
            return 0
        fi
        status=0
        holdLock "$installLock" "waiting for another install or uninstall in $destdir$prefix" ||
            status=$?
        ((status == 3)) || break
    done
    ((status == 0)) || exit 1
}

# After sudo make install the build folder stays its owner's, or the checkout owner's when
# root made it: root's files in it would stop that user's next make, make test and make
# clean.
giveBuildFolderBack() {
    (($(id -u) == 0)) || return 0
    local owner
    owner=$(stat -c %u:%g -- "$build")
    if [[ $owner == 0:* ]]; then
        owner=$(stat -c %u:%g -- "$(dirname "$0")/..")
    fi
    [[ $owner != 0:* ]] || return 0
    find "$build" -user 0 -exec chown -h -- "$owner" {} +
}

# The build, given as a command, run so that a signal to this script stops the whole of it:
# Ctrl-C, which the terminal gives this script's process group, or TERM, which make gives
# this script alone. So the build has a process group of its own, which each is passed on
# to, and runs in the background, so that a trap can cut the wait for it short; it takes
# Ctrl-C as a command in the foreground does.
runBuild() {
    (($# > 0)) || return 0
    trap 'stopBuild INT 130' INT
    trap 'stopBuild TERM 143' TERM
    perl -e 'setpgrp(0, 0); $SIG{INT} = $SIG{QUIT} = "DEFAULT";
        exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!\n"' -- "$@" <&0 &
    building=$!
    wait "$building"
    building=
    trap - INT TERM
}

# stopBuild SIGNAL STATUS: passes SIGNAL on to the build, waits for it, and ends the script.
stopBuild() {
    if [[ -n ${building:-} ]]; then
        kill -s "$1" -- "-$building" 2>/dev/null || true
        wait "$building" || true
    fi
    exit "$2"
}

# Notes in the build folder, or removes with `forget`, this install's DESTDIR and PREFIX.
noteInstall() {
    local others=
    if [[ -f $installedInto ]]; then
        others=$(grep -vxF -- "$thisInstall" "$installedInto" || true)
    fi
    if [[ $1 == forget && -z $others ]]; then
        rm -f -- "$installedInto"
    elif [[ $1 == forget ]]; then
        printf '%s\n' "$others" >"$installedInto"
    else
        printf '%s\n' ${others:+"$others"} "$thisInstall" >"$installedInto"
    fi
}

forgetOldRecord() {
    if [[ -f $oldRecord ]]; then
        rm -f -- "$oldRecord"
        rmdir --ignore-fail-on-non-empty -- "${oldRecord%/*}"
    fi
}

installAndRecord() {
    local manifest=$build/install_manifest.txt file folder
    stage=
    trap 'rm -rf -- ${stage:+"$stage"}; giveBuildFolderBack' EXIT
    runBuild "$@"
    stage=$(mktemp -d)
    "$(dirname "$0")/check-build-folders.sh" --prepare "$build" || exit 1
    holdLock "$build/.lock" "waiting for another build in $build" || exit 1
    # Folders readable by all whatever the caller's umask, as a menu entry must be.
    umask 022
    # cmake writes its manifest over a file it cannot always write: one left by root.
    rm -f -- "$manifest"
    # What the install writes is known only once it has: an install into a folder of its
    # own tells which of those files are there already.
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
    local -a installs=()
    while IFS= read -r file || [[ -n $file ]]; do
        under "$file" "$prefix" || die "cmake installed '$file', outside PREFIX='$prefix'"
        installs+=("$file")
    done <"$manifest"

    lockInstalls
    declare -A added=() made=()
    local -a files=() folders=()
    readRecords
    for file in "${recordedFiles[@]}"; do
        [[ -z ${added[$file]:-} ]] || continue
        added[$file]=1
        files+=("$file")
    done
    for folder in "${recordedFolders[@]}"; do
        made[$folder]=1
        folders+=("$folder")
    done
    for file in "${installs[@]}"; do
        [[ -z ${added[$file]:-} ]] || continue
        if [[ -e $destdir$file || -L $destdir$file ]]; then
            echo "Was there before, so make uninstall will leave it: $destdir$file"
            continue
        fi
        added[$file]=1
        files+=("$file")
    done
    while IFS= read -r folder; do
        [[ -z ${made[$folder]:-} ]] || continue
        made[$folder]=1
        folders+=("$folder")
    done < <(
        for file in "${installs[@]}"; do
            missingFoldersAbove "$file"
        done
        if [[ -n $recordFolderMade ]]; then
            echo "$recordFolderMade"
        fi
    )

    # Recorded first, so that uninstall also removes what an install that failed midway
    # wrote; a file it never wrote is not there to remove.
    local written
    written=$(mktemp -- "$record.XXXXXX")
    for file in "${files[@]}" "${folders[@]/%//}"; do
        printf '%s\n' "$file"
    done >"$written"
    chmod 0644 -- "$written"
    mv -f -- "$written" "$record"
    forgetOldRecord

    noteInstall add
    DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
}

uninstallRecorded() {
    if [[ ! -f $record && ! -f $oldRecord ]]; then
        local others='' other
        if [[ -f $installedInto ]]; then
            while IFS= read -r other; do
                others+="${others:+; or }$other"
            done <"$installedInto"
            others=" (from $build, one was with $others)"
        fi
        echo "Nothing to uninstall with $thisInstall: no make install was made there$others" >&2
        exit 1
    fi
    lockInstalls
    readRecords
    local file folder
    local -a removed=()
    for file in "${recordedFiles[@]}"; do
        if [[ -L $destdir$file || -f $destdir$file ]]; then
            removed+=("$destdir$file")
        elif [[ -e $destdir$file ]]; then
            die "refused: $destdir$file, in the record, is no file nor symbolic link now," \
                "so nothing is removed"
        fi
    done
    for file in "${removed[@]}" "$record" "$installLock" "${recordedFolders[@]/#/$destdir}"; do
        folder=$(dirname -- "$file")
        if [[ -e $file && ! -w $folder ]]; then
            die "cannot remove $file: no permission to change $folder, so nothing is removed" \
                "(another user installed it: uninstall as that user)"
        fi
    done
    for file in "${removed[@]}"; do
        echo "Removing: $file"
        rm -f -- "$file"
    done
    if [[ -f $record ]]; then
        echo "Removing: $record"
        rm -f -- "$record"
    fi
    # Still held: an install or uninstall that waits for it takes a new one.
    rm -f -- "$installLock"
    forgetOldRecord
    # The deepest first: a folder's own path is longer than that of any folder it lies in.
    while IFS= read -r folder; do
        if [[ -d $destdir$folder && ! -L $destdir$folder &&
            -z $(find "$destdir$folder" -mindepth 1 -print -quit) ]]; then
            echo "Removing: $destdir$folder/"
            rmdir -- "$destdir$folder"
        fi
    done < <(for folder in "${recordedFolders[@]}"; do
        printf '%d %s\n' "${#folder}" "$folder"
    done | sort -rn | cut -d' ' -f2-)
    if [[ -f $installedInto ]]; then
        noteInstall forget
    fi
}

if [[ $action == install ]]; then
    installAndRecord "${@:4}"
else
    uninstallRecorded
fi
