#!/usr/bin/env bash
# make install and make uninstall, for the game built in BUILD_DIR, into PREFIX under
# DESTDIR (from the environment, as GNU's targets take it):
#   make-install.sh install BUILD_DIR PREFIX    cmake --install, and a record of what it added
#   make-install.sh uninstall BUILD_DIR PREFIX  removes what the record lists, and the record
#
# The record lies with the installed files, as a package manager's lists do, in
# DESTDIR/PREFIX/lib/tileslide/install-record: it lasts as long as they do, whatever becomes
# of the build folder, and any clone's make uninstall finds it. It lists, as the installed
# system sees them (without DESTDIR), every file that a make install added there, then
# every folder that one made, with a slash at its end. A file that was there before the
# first make install is not in it, even though an install writes over it: it may be a
# package's, and uninstall leaves it. Uninstall removes the folders once empty, and no other.
#
# The build folder keeps a list of where its installs went, BUILD_DIR/installed-into, only
# so that an uninstall given other values can name them.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

if (($# != 3)) || [[ $1 != install && $1 != uninstall ]]; then
    usage "install|uninstall BUILD_DIR PREFIX"
fi
action=$1
build=$2
destdir=${DESTDIR:-}
[[ $3 == /* ]] || die "PREFIX must be an absolute path, as GNU's prefix is, not '$3'"
# One spelling for one place, so that /usr/local/ and /usr/local are one install and every
# path said is the place itself.
prefix=$(realpath -m -s -- "$3")
if [[ -n $destdir ]]; then
    destdir=$(realpath -m -s -- "$destdir")
fi
recordFolder=${prefix%/}/lib/tileslide
record=$destdir$recordFolder/install-record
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

# Adds RECORD's files and folders to the arrays recordedFiles and recordedFolders.
readRecord() {
    local line
    while IFS= read -r line || [[ -n $line ]]; do
        case $line in
        /*/) recordedFolders+=("${line%/}") ;;
        /*) recordedFiles+=("$line") ;;
        esac
    done <"$1"
}

# Each folder above FILE, as the installed system sees it, that is not there under DESTDIR,
# one a line, the deepest first.
missingFoldersAbove() {
    local folder=${1%/*}
    while [[ -n $folder && ! -e $destdir$folder && ! -L $destdir$folder ]]; do
        echo "$folder"
        folder=${folder%/*}
    done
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
    stage=$(mktemp -d)
    trap 'rm -rf -- "$stage"; giveBuildFolderBack' EXIT
    # Folders readable by all whatever the caller's umask, as a menu entry must be.
    umask 022
    # cmake writes its manifest over a file it cannot always write: one left by root.
    rm -f -- "$manifest"
    # What the install writes is known only once it has: an install into a folder of its
    # own tells which of those files are there already.
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
    local -a installs=()
    while IFS= read -r file || [[ -n $file ]]; do
        installs+=("$file")
    done <"$manifest"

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
    done < <(for file in "${installs[@]}" "$recordFolder/install-record"; do
        missingFoldersAbove "$file"
    done)

    # Recorded first, so that uninstall also removes what an install that failed midway
    # wrote; a file it never wrote is not there to remove.
    mkdir -p -- "$destdir$recordFolder"
    printf '%s\n' "${files[@]}" "${folders[@]/%//}" >"$record.new"
    mv -f -- "$record.new" "$record"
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
    readRecords
    local file folder
    for file in "${recordedFiles[@]}"; do
        if [[ -e $destdir$file || -L $destdir$file ]]; then
            echo "Removing: $destdir$file"
            rm -f -- "$destdir$file"
        fi
    done
    if [[ -f $record ]]; then
        echo "Removing: $record"
        rm -f -- "$record"
    fi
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
    installAndRecord
else
    uninstallRecorded
fi
