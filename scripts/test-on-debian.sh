#!/usr/bin/env bash
# Proves the README's commands on a fresh system: builds a minimal Debian of the suite with
# debootstrap, adds git and make and nothing else, clones this project's committed HEAD into
# it and runs `make test` there with CI=true and REQUIRE_ALL_TESTS=ON, desktop tests
# included.
#
#   sudo scripts/test-on-debian.sh SUITE                 SUITE: bookworm, trixie, sid, ...
#   sudo scripts/test-on-debian.sh --arch ARCH SUITE     ARCH: i386, arm64, ..., the host's too
#
# With --arch the system is of that Debian architecture, and `make package` and
# `make test-package` run there after `make test`, so that what a distribution builds on
# each of its architectures is tried there whole; the package check's own fresh system is
# then of that architecture too. i386 runs natively on an amd64 host; any other
# architecture needs qemu-user-static and binfmt-support on the host, runs many times
# slower under emulation, and there runs the tests of make test without its second half
# under the sanitizers (see below). Run it by hand: CI runs the first form.
#
# JOBS, when set, caps the build's parallel jobs there as it does in the Makefile. See
# lib/fresh-debian.sh for the mirror, the cache and the clean-up.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/fresh-debian.sh"

usageOfThis() {
    usage "[--arch ARCH] SUITE   (bookworm, trixie, sid, ...; i386, arm64, ...)"
}

# Not `arch`, which freshDebian sets to the architecture it made the system of.
askedArch=
if [[ ${1:-} == --arch ]]; then
    [[ $# -ge 2 ]] || usageOfThis
    askedArch=$2
    shift 2
fi
[[ $# -eq 1 ]] || usageOfThis
project=$(thisCheckout)
freshDebian "$1" ${askedArch:+"$askedArch"}

echo "== adding git and make"
inside apt-get install -y --no-install-recommends git make
# Cloned by the host's git, which finds the repository of a worktree too, whose .git is
# only a pointer to a folder that the new system cannot see.
git clone --quiet "$project" "$root/root/tileslide"

# Runs the command in the clone, as CI runs the README's commands.
inTheClone() {
    inside CI=true REQUIRE_ALL_TESTS=ON ${JOBS:+JOBS=$JOBS} bash -c 'cd /root/tileslide && "$@"' \
        "$1" "$@"
}

if [[ -z $askedArch ]]; then
    echo "== make test on Debian $suite"
    inTheClone make test
    echo "== Debian $suite: make test passed"
    exit 0
fi

# On another architecture the package is tried even when a test failed, so that one run
# tells both.
tested=passed
if [[ $emulated == true ]]; then
    # Under qemu-user (7.2, Debian 12's) an AddressSanitizer program's shadow memory becomes
    # the emulator's own, resident: one test program took the host's 23 GiB and was killed
    # by the kernel, with whatever else ran there at risk. The tests run as make test runs
    # them, without the second half, which builds them again under the sanitizers.
    echo "== make build and its tests, as make test runs them but without sanitizers," \
        "on Debian $suite for $arch under emulation"
    { inTheClone make build &&
        inTheClone ctest --test-dir build --output-on-failure -j "${JOBS:-$(nproc)}"; } ||
        tested=failed
    echo "== Debian $suite for $arch: the tests without sanitizers $tested"
else
    echo "== make test on Debian $suite for $arch"
    inTheClone make test || tested=failed
    echo "== Debian $suite for $arch: make test $tested"
fi

# The package check bootstraps a system of its own, of this suite and architecture: it
# finds the one made for this run in the cache.
mkdir -p "$cache"
mountInside "$cache" /root/.cache/tileslide --bind
echo "== make package and make test-package on Debian $suite for $arch"
packaged=passed
{ inTheClone make package && inTheClone make test-package; } || packaged=failed
echo "== Debian $suite for $arch: the tests $tested; make package and make test-package $packaged"
[[ $tested == passed && $packaged == passed ]]
