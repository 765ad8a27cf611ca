#!/usr/bin/env bash
# Feeds the package check's hardening judgement a small program built with every
# protection that it requires and, one at a time, without each of them.
#
#   hardening.sh PACKAGE-GATES C++-COMPILER
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 2)) || usage "PACKAGE-GATES C++-COMPILER"
# shellcheck source=SCRIPTDIR/../../scripts/lib/package-gates.sh
source "$1"
compiler=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A buffer on the stack for the stack protector, and a copy into it that the compiler can
# check, so that Fortify Source has a function to protect.
cat >"$work/program.cpp" <<'PROGRAM'
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char name[16];
    std::strcpy(name, argc > 1 ? argv[1] : "none");
    std::puts(name);
}
PROGRAM

# The flags Debian's own packages are built with (dpkg-buildflags with hardening=+all).
# shellcheck disable=SC2054 # the commas are the linker's, inside one flag
hardened=(-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE -pie -Wl,-z,relro -Wl,-z,now)

# What the program is built without | flags added after the hardened ones (none: all of
# them) | the verdict.
cases=(
    "nothing||pass"
    "a position-independent executable|-no-pie|fail"
    "a stack protector|-fno-stack-protector|fail"
    "Fortify Source|-U_FORTIFY_SOURCE|fail"
    "read-only relocations|-Wl,-z,norelro|fail"
    "immediate binding|-Wl,-z,lazy|fail"
    "any protection|-O0 -U_FORTIFY_SOURCE -fno-stack-protector -no-pie -Wl,-z,norelro,-z,lazy|fail"
)
for case in "${cases[@]}"; do
    IFS='|' read -r without flags expected <<<"$case"
    read -ra flags <<<"$flags"
    "$compiler" "${hardened[@]}" "${flags[@]}" -o "$work/program" "$work/program.cpp"
    expectVerdict "$expected" "a program built without $without" hardeningPasses "$work/program"
done
endChecks "the hardening judgement: ${#cases[@]} programs judged as expected"
