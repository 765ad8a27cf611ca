#!/usr/bin/env bash
# Checks the manual page: groff formats it without a single warning, it has the sections
# of a program's page, it gives every option and exit status the program has, and it
# names every environment variable that the program's sources read, and no other.
#
#   manual_page.sh tileslide.6 SOURCE-FOLDER
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 2)) || usage "tileslide.6 SOURCE-FOLDER"
page=$1
sources=$2

formatted=$("$(dirname "$0")/manual_page_formats.sh" "$page") || fail "$formatted"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS OUTPUT "EXIT STATUS" ENVIRONMENT NOTES BUGS; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$page has no $section section"
done

# The statuses listed under EXIT STATUS, one .TP entry each: the program ends with 0 at
# game over or once an option is answered, with 1 for each of its failures and with 2 for
# an argument it does not take, and with no other status of its own. A section with no
# entry gives none, which the check names.
statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$page" | { grep -A1 '^\.TP' || true; } |
    sed -n 's/^\.B //p' | sort | tr '\n' ' ')
[[ $statuses == "0 1 2 " ]] || fail "EXIT STATUS lists '$statuses' instead of '0 1 2 '"

options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
for option in help version; do
    grep -qx "\.B \\\\-\\\\-$option" <<<"$options" || fail "OPTIONS does not give --$option"
done

# The variables the program reads: those its own getenv calls name, and where it opens an
# X display through Xlib, the two that Xlib reads to find and enter it. A getenv of
# anything but a name in quotes reads a variable that no one can list here.
mapfile -t sourceFiles < <(find "$sources" -name '*.[ch]pp' | sort)
((${#sourceFiles[@]} > 0)) || fail "no source file in $sources"
calls=$(grep -ohE '\<(secure_)?getenv[[:space:]]*\([^)]*' "${sourceFiles[@]}" || true)
programReads=$(sed -n 's/.*getenv[[:space:]]*([[:space:]]*"\([A-Za-z_][A-Za-z0-9_]*\)"$/\1/p' <<<"$calls")
unread=$(grep -v '"[A-Za-z_][A-Za-z0-9_]*"$' <<<"$calls" | grep . || true)
[[ -z $unread ]] || fail "the sources read variables that are not named in quotes: $unread"
if grep -qw XOpenDisplay "${sourceFiles[@]}"; then
    programReads+=$'\n'"DISPLAY"$'\n'"XAUTHORITY"
fi
programReads=$(grep . <<<"$programReads" | sort -u || true)
[[ -n $programReads ]] || fail "found no variable that the sources read"
# Each one a .TP entry whose tag is the variable in bold.
named=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page" | { grep -A1 '^\.TP' || true; } |
    sed -n 's/^\.B //p' | sort -u)
for variable in $(comm -23 <(echo "$programReads") <(echo "$named")); do
    fail "ENVIRONMENT does not name $variable, which the program reads"
done
for variable in $(comm -13 <(echo "$programReads") <(echo "$named")); do
    fail "ENVIRONMENT names $variable, which the program does not read"
done

endChecks "manual page: all checks passed"
