#!/usr/bin/env bash
# Feeds the package check's judgement of the packages that installing the game brought the
# lists it must reject: a development package, and a compiler by any of the names that a
# Debian release gives it, beside the runtime packages that a player does need.
#
#   development_packages.sh PACKAGE-GATES
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "PACKAGE-GATES"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"

# What a player's install of the game brings on Debian 13, none of which is for building.
runtime="gcc-14-base libgcc-s1 libsfml-window3.0 libstdc++6 libx11-6 libxdmcp6 xterm"
# The package the install brought besides those (none: only those) | the verdict.
cases=(
    "|pass"
    "libdevmapper1.02.1|pass"
    "libsfml-dev|fail"
    "libstdc++-14-dev|fail"
    "gcc|fail"
    "g++-14|fail"
    "cpp-12|fail"
    "gcc-14-x86-64-linux-gnu|fail"
    "g++-14-aarch64-linux-gnu|fail"
    "cpp-14-arm-linux-gnueabihf|fail"
    "clang-19|fail"
    "build-essential|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r extra expected <<<"$case"
    expectVerdict "$expected" "an install that brought ${extra:-nothing else} too" \
        noDevelopmentPackages "$(tr ' ' '\n' <<<"$runtime${extra:+ $extra}" | sort)"
done
endChecks "the judgement of the packages the game brings: ${#cases[@]} lists judged as expected"
