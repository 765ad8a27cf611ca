#!/usr/bin/env bash
# Feeds the checks that hold the docs against the code copies of the contributor's page,
# the Makefile, the manual page and the sources, each copy with one difference that its
# check must find, and the copies unchanged, which must pass. CTest's labels come from a
# stand-in that gives those of the contributor's page.
#
#   doc_checks.sh CONTRIBUTOR-PAGE-CHECK MANUAL-PAGE-CHECK SOURCE-DIR
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 3)) || usage "CONTRIBUTOR-PAGE-CHECK MANUAL-PAGE-CHECK SOURCE-DIR"
contributorPageCheck=$1
manualPageCheck=$2
source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pristine="$work/the project"
mkdir -p "$pristine/doc"
cp "$source/HACKING.md" "$source/Makefile" "$pristine/"
cp "$source/doc/tileslide.6" "$pristine/doc/"
cp -r "$source/src" "$pristine/src"
printf '%s\n' '#!/bin/sh' 'echo "All Labels:"' \
    'printf "  %s\n" unit desktop install gates style' >"$work/ctest"
chmod +x "$work/ctest"

copy="$work/a copy"
# checkCopy CHECK: runs the check that CHECK names on the copy.
checkCopy() {
    case $1 in
    contributor) "$contributorPageCheck" "$copy/HACKING.md" "$copy" "$work/ctest" "$work" ;;
    manual) "$manualPageCheck" "$copy/doc/tileslide.6" "$copy/src" ;;
    esac
}

# What differs @ the file of the copy changed @ the sed script that changes it @ the check
# @ TILESLIDE_REQUIRE_ALL_TESTS @ what a failure must name, or nothing for a pass.
cases=(
    "nothing@HACKING.md@@contributor@ON@"
    "nothing@doc/tileslide.6@@manual@ON@"
    "make help lists a target the page does not@Makefile@/^## make help /i ## make lint          check the code@contributor@ON@make lint"
    "the page leaves out a target@HACKING.md@/^    make format /d@contributor@ON@make format"
    "the page names a target that make help does not@HACKING.md@s/^    make format /    make lint   /@contributor@ON@make lint"
    "the page names a target in a sentence that make help does not@HACKING.md@s/(\`make check\` is the same)/(\`make lint\` too)/@contributor@ON@make lint"
    "the table leaves out a label@HACKING.md@/^| \`style\` |/d@contributor@ON@label style"
    "the table gives a label no test has@HACKING.md@/^| \`style\` |/p; s/^| \`style\` |/| \`bench\` |/@contributor@ON@label bench"
    "the table gives a label no test has, where tests may be left out@HACKING.md@/^| \`style\` |/p; s/^| \`style\` |/| \`bench\` |/@contributor@OFF@"
    "a source reads a variable the page does not name@src/main.cpp@\$a const char* home = std::getenv(\"HOME\");@manual@ON@HOME"
    "a source reads a variable by a name not in quotes@src/main.cpp@\$a const char* value = std::getenv(name);@manual@ON@getenv(name"
    "the page leaves out a variable the program reads@doc/tileslide.6@/^\.B WAYLAND_DISPLAY\$/,/^\.TP\$/d@manual@ON@WAYLAND_DISPLAY"
    "the page names a variable the program does not read@doc/tileslide.6@s/^\.B WINDOWID\$/.B WINDOW_ID/@manual@ON@WINDOW_ID"
    "the program opens no display through Xlib, and the page names XAUTHORITY@src/DisplaySession.cpp@s/XOpenDisplay/openTheDisplay/g@manual@ON@XAUTHORITY"
)
for entry in "${cases[@]}"; do
    IFS='@' read -r what file script check requireAll named <<<"$entry"
    rm -rf "$copy"
    cp -r "$pristine" "$copy"
    if [[ -n $script ]]; then
        sed -i "$script" "$copy/$file"
        ! cmp -s "$pristine/$file" "$copy/$file" || fail "$what: the copy of $file is unchanged"
    fi
    status=0
    said=$(TILESLIDE_REQUIRE_ALL_TESTS=$requireAll checkCopy "$check" 2>&1) || status=$?
    if [[ -z $named ]]; then
        ((status == 0)) || fail "$what: the check failed, saying: $said"
    elif ((status == 0)); then
        fail "$what: the check passed, saying: $said"
    elif ! grep '^FAIL: ' <<<"$said" | grep -F -- "$named" >/dev/null; then
        fail "$what: the check failed without naming $named: $said"
    fi
done

endChecks "the doc checks: every copy judged as expected"
