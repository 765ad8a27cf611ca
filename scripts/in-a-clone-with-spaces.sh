#!/usr/bin/env bash
# Runs COMMAND in a fresh clone of this checkout's committed HEAD at a path that holds
# spaces, and ends with its status; the clone is removed when it ends. CI's host check
# runs make test so, since a player's checkout may lie at ~/my projects/tileslide, and
# nothing else in CI would try such a path. Uncommitted changes are not in the clone.
#
#   scripts/in-a-clone-with-spaces.sh COMMAND...
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

(($# > 0)) || usage "COMMAND..."
checkout=$(thisCheckout)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tileslide checkout.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/my projects/tileslide"
git clone --quiet -- "$checkout" "$clone"
echo "== $* in $clone"
cd "$clone"
status=0
"$@" || status=$?
exit "$status"
