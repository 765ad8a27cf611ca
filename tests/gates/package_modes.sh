#!/usr/bin/env bash
# Makes the Debian package as a packager whose umask is 077 makes it, with `make package`
# into folders of the test's own, and checks what the package holds: every folder mode 0755
# and every file readable by everyone, since dpkg installs them as the package gives them,
# and a folder that only root can enter hides the game from its players.
#
#   package_modes.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"
(($# == 1)) || usage "SOURCE_DIR"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# With nothing of the make that runs this test, and no package installed.
build="$work/build dir"
if ! (umask 077 && plainMake -C "$source" package NO_SETUP=1 JOBS=2 BUILD_DIR="$build" \
    PACKAGE_DIR="$build/package") >"$work/make.log" 2>&1; then
    tail -n 30 "$work/make.log"
    echo "make package under umask 077 failed"
    exit 1
fi
packages=("$build"/tileslide_*.deb)
if [[ ${#packages[@]} != 1 || ! -f ${packages[0]} ]]; then
    echo "make package made no package, or more than one, in $build: ${packages[*]}"
    exit 1
fi

# dpkg-deb lists each member as tar does: the mode first, the path last.
listing=$(dpkg-deb --contents "${packages[0]}")
while read -r mode _ _ _ _ path; do
    case $mode in
    d*) [[ $mode == drwxr-xr-x ]] || fail "the package holds the folder $path as $mode" ;;
    -*) [[ $mode == -r??r??r?? ]] || fail "the package holds $path as $mode" ;;
    esac
done <<<"$listing"
grep -q '^d.* \./usr/games/$' <<<"$listing" || fail "the package has no folder /usr/games"

endChecks "under umask 077, make package gives every folder 0755 and every file to all"
