#!/usr/bin/env bash
# Feeds the distribution build check's judgement of a plain install the trees it must
# reject: a copyright or a changelog of ours in a documentation folder, where the
# distribution's package puts its own; and files of such names elsewhere, which it takes.
#
#   packaging_files.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The file the install put there besides the program and its manual page (none: nothing
# else) | the verdict.
cases=(
    "|pass"
    "usr/share/tileslide/copyright|pass"
    "usr/share/tileslide/changelog.txt|pass"
    "usr/share/doc/tileslide/README|pass"
    "usr/share/doc/tileslide/copyright|fail"
    "usr/share/doc/tileslide/changelog.gz|fail"
    "usr/share/doc/tileslide/changelog.Debian.gz|fail"
    "usr/local/share/doc/tileslide/copyright|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r extra expected <<<"$case"
    # A path with a space, as a DESTDIR may have.
    tree="$work/the install"
    rm -rf "$tree"
    mkdir -p "$tree/usr/games" "$tree/usr/share/man/man6"
    touch "$tree/usr/games/tileslide" "$tree/usr/share/man/man6/tileslide.6.gz"
    if [[ -n $extra ]]; then
        mkdir -p "$(dirname "$tree/$extra")"
        touch "$tree/$extra"
    fi
    expectVerdict "$expected" "an install of ${extra:-nothing else} too" \
        noUpstreamPackagingFiles "$tree"
done
endChecks "the judgement of upstream's packaging files: ${#cases[@]} installs judged as expected"
