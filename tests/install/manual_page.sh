#!/usr/bin/env bash
# Checks the manual page: groff formats it without a single warning, it has the sections
# of a program's page, it gives every option and exit status the program has, and it
# names every environment variable the program reads.
set -euo pipefail
page=${1:?usage: manual_page.sh tileslide.6}

# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"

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

environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page")
for variable in DISPLAY XAUTHORITY WAYLAND_DISPLAY WINDOWID; do
    grep -qx "\.B $variable" <<<"$environment" || fail "ENVIRONMENT does not name $variable"
done

endChecks "manual page: all checks passed"
