# shellcheck shell=bash
# Sourced by the tests of the Makefile's targets, after failures.sh, whose fail it uses.
#
# whileBuildIsHeld FOLDER LOG CHECK COMMAND... runs COMMAND in the background, with its
# output in LOG, while this shell holds FOLDER's build lock as another make's build would.
# Once COMMAND says that it waits, and the kernel has it waiting for the lock, CHECK runs
# (what COMMAND must not have done yet); then the lock is let go, and COMMAND must end with
# status 0.
whileBuildIsHeld() {
    local folder=$1 log=$2 check=$3
    shift 3
    whileLockIsHeld "$folder/.lock" "waiting for another build in $folder" "$log" "$check" "$@"
}

# whileLockIsHeld LOCK WAITING LOG CHECK COMMAND...: the same for the lock file LOCK, which
# COMMAND says WAITING for.
whileLockIsHeld() {
    local lock=$1 waiting=$2 log=$3 check=$4 running inode
    shift 4
    exec 9>>"$lock"
    flock 9
    inode=$(stat -c %i -- "$lock")
    "$@" >"$log" 2>&1 9>&- &
    running=$!
    # A command that only said it waits would go on at once: the kernel's list of locks
    # shows one that is waited for with an arrow.
    until grep -qxF "$waiting" "$log" && grep -qE "^[0-9]+: -> FLOCK .*:$inode " /proc/locks; do
        if ! kill -0 "$running" 2>/dev/null; then
            fail "$* did not wait for the lock $lock"
            break
        fi
        sleep 0.1
    done
    "$check"
    exec 9>&-
    wait "$running" || fail "$* failed: $(cat "$log")"
}
