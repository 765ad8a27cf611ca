#!/usr/bin/env bash
# Checks the Debian package as a player meets it: lintian finds no error or warning in it,
# and hardening-check finds the program built as Debian builds its own; then, on a fresh
# minimal Debian of the host's own suite, `apt-get install --no-install-recommends
# ./PACKAGE` pulls in no development package and brings xterm, which the package depends
# on, the menu entry's command is installed, and
# `tileslide` is on a player's PATH with its manual page; the installed program plays
# whole games under Xvfb driven through XTest, and `apt-get purge tileslide` leaves none
# of its files behind.
#
#   sudo scripts/check-package.sh PACKAGE.deb DESKTOP-TESTS
#
# DESKTOP-TESTS is the desktop test program built with the project
# (build/tests/desktop/tileslide_desktop_tests); it plays the installed game. See
# lib/fresh-debian.sh for the mirror, the cache and the clean-up.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/fresh-debian.sh"
source "$(dirname "$0")/lib/package-gates.sh"

[[ $# -eq 2 && -f $1 && -x $2 ]] || usage "PACKAGE.deb DESKTOP-TESTS"
package=$1
player=$2

echo "== lintian $(basename "$package")"
lintianPasses "$package" || die "lintian found errors or warnings"
echo

echo "== hardening-check of the packaged program"
unpacked=$(mktemp -d)
# Until freshDebian lays its own.
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
hardened=0
hardeningPasses "$unpacked/usr/games/tileslide" || hardened=$?
rm -rf "$unpacked"
trap - EXIT
((hardened == 0)) || die "the packaged program lacks protections that Debian's own programs have"
echo

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
freshDebian "$suite"

installedPackages() {
    # shellcheck disable=SC2016 # the dollars are dpkg-query's fields, not the shell's
    inside dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' |
        sort
}

echo "== apt-get install --no-install-recommends ./$(basename "$package")"
installedPackages >"$root/tmp/before"
cp "$package" "$root/tmp/"
# Without what it only recommends, so that what a player needs has to come as a dependency.
inside apt-get install -y --no-install-recommends "./tmp/$(basename "$package")" </dev/null
installedPackages >"$root/tmp/after"
pulled=$(comm -13 "$root/tmp/before" "$root/tmp/after")
echo "It brought: $(xargs <<<"$pulled")"
noDevelopmentPackages "$pulled" || die "installing the package pulled in development packages"

echo "== the menu entry's command, and the terminal it opens the game in"
startsThroughLauncher "$root" || die "the menu entry does not start the installed launcher"
grep '^Exec=' "$root/usr/share/applications/tileslide.desktop"
inside sh -c 'command -v xterm' || die "xterm did not come with the package"

echo "== tileslide on a player's PATH, and its manual page"
inside useradd --create-home player
found=$(inside runuser -u player -- bash -lc 'command -v tileslide') ||
    die "tileslide is not on a player's PATH"
echo "tileslide is $found"
[[ $found == /usr/games/tileslide ]] || die "tileslide is $found, not /usr/games/tileslide"
inside apt-get install -y --no-install-recommends man-db </dev/null >/dev/null
inside man -w 6 tileslide || die "man 6 tileslide finds no page"
inside env MANWIDTH=80 man 6 tileslide | head -n 8

echo "== the installed tileslide plays whole games"
inside apt-get install -y --no-install-recommends xvfb libxtst6 </dev/null >/dev/null
cp "$player" "$root/tmp/desktop-tests"
chmod a+rx "$root/tmp/desktop-tests"
playStatus=0
played=$(inside runuser -u player -- env TILESLIDE_REQUIRE_ALL_TESTS=ON TILESLIDE_PROGRAM="$found" \
    /tmp/desktop-tests --gtest_filter='Seeds/DesktopWholeGame.PlaysToGameOver*' 2>&1) ||
    playStatus=$?
echo "$played"
gamesPlayed 2 "$playStatus" "$played" || die "the installed tileslide did not play its two games"

echo "== apt-get purge tileslide"
inside dpkg-query -L tileslide >"$root/tmp/files"
inside apt-get purge -y tileslide </dev/null
nothingLeftBehind "$root" "$root/tmp/files" inside dpkg-query -S || die "apt-get purge left files behind"
echo "== the package installs, plays and purges cleanly on Debian $suite"
