#!/usr/bin/env bash
# Checks that cmake --install refuses a prefix or a DESTDIR that holds a backslash, which
# CMake takes for a folder separator where it writes, before it writes anything: nothing
# appears beside the paths given, nor under them.
#
#   backslash_prefix.sh CMAKE BUILD_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 2)) || usage "CMAKE BUILD_DIR"
cmake=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each install: its DESTDIR | its prefix.
for install in "|$tmp/back\\slash" "$tmp/stage\\one|/usr"; do
    destdir=${install%|*}
    prefix=${install#*|}
    if DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
        fail "cmake --install with DESTDIR='$destdir' and the prefix '$prefix' succeeded"
    fi
    grep -qF "holds a backslash" "$tmp/install.log" ||
        fail "cmake --install with DESTDIR='$destdir' and the prefix '$prefix' does not say why" \
            "it fails: $(cat "$tmp/install.log")"
    written=$(find "$tmp" -mindepth 1 ! -name install.log)
    [[ -z $written ]] || fail "cmake --install with DESTDIR='$destdir' and the prefix '$prefix'" \
        "wrote: $written"
    rm -rf "${tmp:?}"/*
done

endChecks "a backslash in the prefix or DESTDIR: all checks passed"
