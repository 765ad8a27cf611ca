#!/usr/bin/env bash
# Checks that the program records all four SFML modules it is linked against, including
# graphics and audio, which it calls nothing of.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "tileslide"
program=$1
needed=$(readelf -d "$program" | grep NEEDED)
for module in window system graphics audio; do
    grep -q "libsfml-$module\.so" <<<"$needed" || fail "$program does not record libsfml-$module"
done
endChecks "program: all four SFML modules recorded"
