#!/usr/bin/env bash
# Feeds the package check's lintian judgement a small package that lintian finds clean, one
# it warns about, and one with an error.
#
#   lintian.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A path with a space, as a package's may have.
packages="$work/the packages"
mkdir "$packages"

# buildPackage NAME FAULT: a package of one data file, its copyright and its changelog,
# made with the fault: none, "empty" (documentation only: a warning) or "no-copyright"
# (an error).
buildPackage() {
    local name=$1 fault=$2 tree="$work/$1" doc="$work/$1/usr/share/doc/gatetest"
    mkdir -p "$tree/DEBIAN" "$doc"
    cat >"$tree/DEBIAN/control" <<CONTROL
Package: gatetest
Version: 1.0
Architecture: all
Maintainer: Test Person <test@example.org>
Section: misc
Priority: optional
Description: small package for a test of lintian's judgement
 It holds one data file and its documentation.
CONTROL
    printf 'gatetest (1.0) unstable; urgency=medium\n\n  * First.\n\n -- %s  %s\n' \
        'Test Person <test@example.org>' 'Thu, 24 Dec 2026 00:00:00 +0000' |
        gzip -9n >"$doc/changelog.gz"
    if [[ $fault != no-copyright ]]; then
        printf 'Copyright 2026 Test Person\n\nAnyone may do anything with this package.\n' \
            >"$doc/copyright"
    fi
    if [[ $fault != empty ]]; then
        mkdir -p "$tree/usr/share/gatetest"
        echo data >"$tree/usr/share/gatetest/data"
    fi
    dpkg-deb --root-owner-group --build "$tree" "$packages/$name.deb" >/dev/null
}

# The package's fault | the verdict.
cases=(
    "none|pass"
    "empty|fail"
    "no-copyright|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r fault expected <<<"$case"
    buildPackage "$fault" "$fault"
    expectVerdict "$expected" "a package with the fault $fault" lintianPasses "$packages/$fault.deb"
done
endChecks "the lintian judgement: ${#cases[@]} packages judged as expected"
