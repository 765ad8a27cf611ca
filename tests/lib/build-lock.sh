# shellcheck shell=bash
# Sourced by the tests of the Makefile's targets, after failures.sh, whose fail it uses.
#
# whileBuildIsHeld FOLDER LOG CHECK COMMAND... runs COMMAND in the background, with its
# output in LOG, while this shell holds FOLDER's build lock as another make's build would.
# Once COMMAND says that it waits, CHECK runs (what COMMAND must not have done yet); then
# the lock is let go, and COMMAND must end with status 0.
whileBuildIsHeld() {
    local folder=$1 log=$2 check=$3 running
    shift 3
    exec 9>"$folder/.lock"
    flock 9
    "$@" >"$log" 2>&1 9>&- &
    running=$!
    until grep -qxF "waiting for another build in $folder" "$log"; do
        if ! kill -0 "$running" 2>/dev/null; then
            fail "$* did not wait for the build folder's lock"
            break
        fi
        sleep 0.1
    done
    "$check"
    exec 9>&-
    wait "$running" || fail "$* failed: $(cat "$log")"
}
