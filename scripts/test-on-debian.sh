#!/usr/bin/env bash
# Proves the README's commands on a fresh system: builds a minimal Debian of the suite with
# debootstrap, adds git and make and nothing else, clones this project's committed HEAD into
# it and runs `make test` there with CI=true and REQUIRE_ALL_TESTS=ON, desktop tests
# included.
#
#   sudo scripts/test-on-debian.sh SUITE        SUITE: bookworm, trixie, sid, ...
#
# JOBS, when set, caps the build's parallel jobs there as it does in the Makefile. See
# fresh-debian.sh for the mirror, the cache and the clean-up.
set -euo pipefail
source "$(dirname "$0")/fresh-debian.sh"

[[ $# -eq 1 ]] || {
    echo "usage: $0 SUITE   (bookworm, trixie, sid, ...)" >&2
    exit 2
}
project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
freshDebian "$1"

echo "== adding git and make"
inside apt-get install -y --no-install-recommends git make
mountInside "$project" /mnt/tileslide-source --bind -o ro
inside git clone --quiet /mnt/tileslide-source /root/tileslide

echo "== make test on Debian $suite"
inside CI=true REQUIRE_ALL_TESTS=ON ${JOBS:+JOBS=$JOBS} bash -c 'cd /root/tileslide && make test'
echo "== Debian $suite: make test passed"
