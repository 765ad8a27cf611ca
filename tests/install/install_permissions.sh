#!/usr/bin/env bash
# Checks that the game's install, made under umask 077 as a hardened root's is, makes every
# folder mode 0755 and every file readable by everyone: a menu entry, a manual page or a
# program in a folder that only root can read is not there for the players.
#
#   install_permissions.sh CMAKE BUILD_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 2)) || usage "CMAKE BUILD_DIR"
cmake=$1
build=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The stage is the test's own and open; what the install makes in it is what is checked.
chmod 0755 "$stage"
(umask 077 && DESTDIR="$stage/dest dir" "$cmake" --install "$build" --prefix "/opt/tile slide") \
    >"$stage/install.log" 2>&1 || fail "cmake --install failed: $(cat "$stage/install.log")"
[[ -f "$stage/dest dir/opt/tile slide/share/applications/tileslide.desktop" ]] ||
    fail "the install has no menu entry: $(cat "$stage/install.log")"
closed=$(find "$stage/dest dir" -type d ! -perm 0755)
[[ -z $closed ]] || fail "under umask 077, the install made folders not mode 0755: $closed"
unreadable=$(find "$stage/dest dir" -type f ! -perm -0444)
[[ -z $unreadable ]] || fail "under umask 077, the install made files not readable by all: $unreadable"

endChecks "the install's folders and files are open to all under umask 077"
