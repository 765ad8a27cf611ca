# shellcheck shell=bash
# The locks of the scripts, as the Makefile's recipes take them (see lock-file.pl); sourced,
# not run, after `set -euo pipefail`.
#
# holdLock FILE WAITING: opens FILE as a lock, made if missing, and holds it once no other
# process does, saying WAITING first when one does; the descriptor is left in lockFd. It
# fails, saying why in one line, when FILE is a symbolic link or no regular file, and with
# status 3, holding nothing, when FILE was removed while it was waited for (an uninstall
# removes the lock beside its record): the caller then takes it again, so that two processes
# never hold the lock of one name at once.
holdLock() {
    local file=$1 waiting=$2 helper status=0
    helper=$(dirname "${BASH_SOURCE[0]}")/lock-file.pl
    "$helper" make "$file" || return 1
    exec {lockFd}<"$file"
    if ! "$helper" check "$file" <&"$lockFd"; then
        exec {lockFd}<&-
        return 1
    fi
    if ! flock -n "$lockFd"; then
        echo "$waiting"
        flock "$lockFd"
    fi
    "$helper" held "$file" <&"$lockFd" || status=$?
    if ((status != 0)); then
        exec {lockFd}<&-
        return "$status"
    fi
}
