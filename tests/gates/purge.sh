#!/usr/bin/env bash
# Feeds the package check's judgement of what `apt-get purge` leaves the systems it must
# reject: one of the package's files, folders or links left, a link that leads nowhere
# too; and the folders that other packages hold as well, which stay.
#
#   purge.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What the package held, one path a line, as dpkg-query -L lists it; a path with a space
# too.
printf '%s\n' /usr /usr/games /usr/games/tileslide /usr/games/tileslide-link /usr/share \
    /usr/share/doc /usr/share/doc/tileslide /usr/share/doc/tileslide/copyright \
    /usr/share/tileslide "/usr/share/tileslide/a file" >"$work/files"
# The folders that other packages hold too, in place of dpkg-query -S.
printf '%s\n' /usr /usr/games /usr/share /usr/share/doc >"$work/owned"
ownedByAnother() {
    grep -qxF -- "$1" "$work/owned"
}

# What purge left of the package besides the folders others hold | the verdict.
cases=(
    "nothing|pass"
    "a file|fail"
    "a file with a space in its name|fail"
    "a folder|fail"
    "a link to a folder|fail"
    "a link that leads nowhere|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r left expected <<<"$case"
    # A path with a space, as a fresh system's may have.
    root="$work/the system"
    rm -rf "$root"
    mkdir -p "$root/usr/games" "$root/usr/share/doc"
    case $left in
    "a file") touch "$root/usr/games/tileslide" ;;
    "a file with a space in its name")
        mkdir -p "$root/usr/share/tileslide" && touch "$root/usr/share/tileslide/a file"
        ;;
    "a folder") mkdir "$root/usr/share/doc/tileslide" ;;
    "a link to a folder") ln -s ../share/doc "$root/usr/games/tileslide-link" ;;
    "a link that leads nowhere") ln -s tileslide "$root/usr/games/tileslide-link" ;;
    esac
    expectVerdict "$expected" "a purge that left $left" \
        nothingLeftBehind "$root" "$work/files" ownedByAnother
done
endChecks "the judgement of what purge leaves: ${#cases[@]} systems judged as expected"
