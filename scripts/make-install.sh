#!/usr/bin/env bash
# make install and make uninstall, for the game built in BUILD_DIR, into PREFIX under
# DESTDIR (from the environment, as GNU's targets take it):
#   make-install.sh install BUILD_DIR PREFIX    cmake --install, and a record of what it added
#   make-install.sh uninstall BUILD_DIR PREFIX  removes the files that the record lists
#
# Each DESTDIR and PREFIX has a record of its own in BUILD_DIR/install-records: its DESTDIR
# and PREFIX, then every file that a make install added there, one a line, as the installed
# system sees it (without DESTDIR). A file that was there before the first make install is
# not in it, even though an install writes over it: it may be a package's, and uninstall
# leaves it. Uninstall with a DESTDIR and PREFIX that no install was made with removes
# nothing and names those of the installs that were.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/common.sh"

if (($# != 3)) || [[ $1 != install && $1 != uninstall ]]; then
    usage "install|uninstall BUILD_DIR PREFIX"
fi
action=$1
build=$2
[[ $3 == /* ]] || die "PREFIX must be an absolute path, as GNU's prefix is, not '$3'"
# One spelling for one place, so that /usr/local/ and /usr/local share a record.
prefix=$(realpath -m -s -- "$3")
destdir=${DESTDIR:-}
if [[ -n $destdir ]]; then
    destdir=$(realpath -m -s -- "$destdir")
fi
records=$build/install-records
record=$records/$(printf '%s\n%s\n' "$destdir" "$prefix" | sha256sum | cut -d' ' -f1)

# Reads RECORD's files, after its DESTDIR and PREFIX lines, into the array `recorded`.
readRecord() {
    recorded=()
    local line number=0
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if ((number > 2)); then
            recorded+=("$line")
        fi
    done <"$1"
}

# One line naming, for each record in the build folder, its DESTDIR and PREFIX.
recordedInstalls() {
    local file destdirLine prefixLine list=
    for file in "$records"/*; do
        [[ -f $file ]] || continue
        { IFS= read -r destdirLine && IFS= read -r prefixLine; } <"$file" || continue
        list+="${list:+; or }DESTDIR='${destdirLine#DESTDIR=}' PREFIX='${prefixLine#PREFIX=}'"
    done
    echo "$list"
}

# After sudo make install the build folder stays its owner's: root's files in it would
# stop that user's next make install.
giveToFolderOwner() {
    if (($(id -u) == 0)); then
        chown --reference="$build" -- "$@"
    fi
}

installAndRecord() {
    local manifest=$build/install_manifest.txt file
    stage=$(mktemp -d)
    trap 'rm -rf -- "$stage"' EXIT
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

    declare -A added=()
    local -a addedInOrder=()
    recorded=()
    if [[ -f $record ]]; then
        readRecord "$record"
    fi
    for file in "${recorded[@]}"; do
        added[$file]=1
        addedInOrder+=("$file")
    done
    for file in "${installs[@]}"; do
        [[ -z ${added[$file]:-} ]] || continue
        if [[ -e $destdir$file || -L $destdir$file ]]; then
            echo "Was there before, so make uninstall will leave it: $destdir$file"
            continue
        fi
        added[$file]=1
        addedInOrder+=("$file")
    done

    # Recorded first, so that uninstall also removes what an install that failed midway
    # wrote; a file it never wrote is not there to remove.
    mkdir -p -- "$records"
    printf '%s\n' "DESTDIR=$destdir" "PREFIX=$prefix" "${addedInOrder[@]}" >"$record.new"
    mv -f -- "$record.new" "$record"
    giveToFolderOwner "$records" "$record"

    DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
    giveToFolderOwner "$manifest"
}

uninstallRecorded() {
    if [[ ! -f $record ]]; then
        local installs
        installs=$(recordedInstalls)
        if [[ -z $installs ]]; then
            echo "Nothing to uninstall: $build has no record of a make install (none was made" \
                "from it, or the folder was removed)." >&2
            exit 1
        fi
        echo "make uninstall: nothing was installed from $build with DESTDIR='$destdir'" \
            "PREFIX='$prefix'; it was with $installs" >&2
        exit 2
    fi
    readRecord "$record"
    local file
    for file in "${recorded[@]}"; do
        if [[ -e $destdir$file || -L $destdir$file ]]; then
            echo "Removing: $destdir$file"
            rm -f -- "$destdir$file"
        fi
    done
    rm -f -- "$record"
}

if [[ $action == install ]]; then
    installAndRecord
else
    uninstallRecorded
fi
