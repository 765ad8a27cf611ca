#!/usr/bin/env bash
# Feeds the package checks' judgement of the installed menu entry and launcher the systems
# they must reject: an entry that starts the game itself, or anything but the installed
# launcher, and a launcher or a program that not every user may run.
#
#   menu_entry.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# installedFile PATH MODE: a small program at PATH with MODE, or a folder (folder), or
# nothing (none).
installedFile() {
    case $2 in
    none) ;;
    folder) mkdir -p "$1" ;;
    *) printf '#!/bin/sh\n' >"$1" && chmod "$2" "$1" ;;
    esac
}

# The menu entry's Exec line (none: no line; no-entry: no entry) | the launcher's mode | the
# program's mode | the verdict.
launcher=/usr/games/tileslide-xterm
cases=(
    "Exec=$launcher|755|755|pass"
    "Exec=\"$launcher\"|755|755|pass"
    "Exec=$launcher --some-option|755|755|pass"
    "Exec=/usr/games/tileslide|755|755|fail"
    "Exec=\"/usr/games/tileslide\"|755|755|fail"
    "Exec=tileslide-xterm|755|755|fail"
    "Exec=$launcher-old|755|755|fail"
    "Exec=xterm -e /usr/games/tileslide|755|755|fail"
    "none|755|755|fail"
    "no-entry|755|755|fail"
    "Exec=$launcher|644|755|fail"
    "Exec=$launcher|744|755|fail"
    "Exec=$launcher|folder|755|fail"
    "Exec=$launcher|none|755|fail"
    "Exec=$launcher|755|644|fail"
    "Exec=$launcher|755|none|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r exec launcherMode programMode expected <<<"$case"
    # A path with a space, as an unpacked package's may have.
    root="$work/the system"
    rm -rf "$root"
    mkdir -p "$root/usr/games" "$root/usr/share/applications"
    installedFile "$root$launcher" "$launcherMode"
    installedFile "$root/usr/games/tileslide" "$programMode"
    if [[ $exec != no-entry ]]; then
        printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=tileslide' \
            "${exec/#none/Terminal=false}" 'Categories=Game;LogicGame;' \
            '[Desktop Action Other]' "Exec=$launcher" \
            >"$root/usr/share/applications/tileslide.desktop"
    fi
    expectVerdict "$expected" "an entry with $exec, the launcher $launcherMode, the program $programMode" \
        startsThroughLauncher "$root"
done
endChecks "the judgement of the menu entry and its launcher: ${#cases[@]} systems judged as expected"
