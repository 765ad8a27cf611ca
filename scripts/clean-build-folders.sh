#!/usr/bin/env bash
# make clean: empties each build folder given, once no make builds in any of them, and holds
# their locks until it is done, since one folder may lie in another (build/package).
#
#   clean-build-folders.sh FOLDER...
#
# Each folder keeps its lock, which a make waiting for it holds open: a lock made anew would
# let a third make build beside that one. It keeps make install's records too, so that make
# uninstall still removes what was installed.
set -euo pipefail
for folder in "$@"; do
    [[ -d $folder ]] || continue
    exec {lock}>"$folder/.lock"
    flock -n "$lock" || {
        echo "waiting for another build in $folder"
        flock "$lock"
    }
done
for folder in "$@"; do
    [[ -d $folder ]] || continue
    # Paths from the folder itself, which may hold what find takes for a pattern.
    (cd "$folder" && find . -mindepth 1 ! -type d ! -name .lock ! -path './install-records/*' \
        -delete && find . -mindepth 1 -depth -type d -empty -delete)
done
