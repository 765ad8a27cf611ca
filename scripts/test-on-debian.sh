#!/usr/bin/env bash
# Proves the README's commands on a fresh system: builds a minimal Debian of the suite with
# debootstrap, adds git and make and nothing else, clones this project's committed HEAD into
# it and runs `make test` there with CI=true, desktop tests included.
#
#   sudo scripts/test-on-debian.sh SUITE        SUITE: bookworm, trixie, sid, ...
#
# The packages come from the Debian mirror that the host's apt uses (DEBIAN_MIRROR overrides
# it). The bare system is cached for a day under ~/.cache/tileslide; every run unpacks a
# fresh copy of it and removes that copy afterwards, and unmounts whatever it mounted, also
# on failure and on Ctrl-C. The host's own packages are never touched.
set -euo pipefail

die() {
    echo "test-on-debian: $*" >&2
    exit 1
}

suite=${1:-}
[[ $suite =~ ^[a-z]+$ ]] || {
    echo "usage: $0 SUITE   (bookworm, trixie, sid, ...)" >&2
    exit 2
}
((EUID == 0)) || die "run it as root: debootstrap, mount and chroot need it"
command -v debootstrap >/dev/null || die "debootstrap is missing (apt-get install debootstrap)"
project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)

# The mirror from which the host's apt fetches Debian itself, not its security archive.
hostDebianMirror() {
    local mirrors
    mirrors=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null | sort -u)
    awk '$1 == "Debian" { print $2; exit }' <<<"$mirrors"
}

mirror=${DEBIAN_MIRROR:-$(hostDebianMirror || true)}
[[ -n $mirror ]] || die "the host's apt uses no Debian mirror that apt knows of (run apt-get" \
    "update first, or set DEBIAN_MIRROR to the address of one)"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tileslide
base=$cache/debian-$suite-minbase.tar
root=$(mktemp -d "${TMPDIR:-/var/tmp}/tileslide-$suite.XXXXXX")
mounted=()

# Ends what still runs inside, unmounts in reverse order, and removes the copy only when
# nothing is mounted under it any more.
cleanUp() {
    local status=$? pidRoot mountPoint index
    trap - EXIT INT TERM
    for pidRoot in /proc/[0-9]*/root; do
        if [[ $(readlink "$pidRoot" 2>/dev/null) == "$root" ]]; then
            kill -KILL "$(basename "$(dirname "$pidRoot")")" 2>/dev/null || true
        fi
    done
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        mountPoint=${mounted[index]}
        umount -R "$mountPoint" 2>/dev/null || umount -R -l "$mountPoint" ||
            echo "test-on-debian: could not unmount $mountPoint" >&2
    done
    if grep -qF " $root/" /proc/self/mountinfo; then
        echo "test-on-debian: $root still has mounts under it; left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanUp EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mountInside() {
    local target=$root$2
    mkdir -p "$target"
    mount "${@:3}" "$1" "$target"
    mounted+=("$target")
}

inside() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

bootstrapBase() {
    local fresh
    fresh=$(mktemp -d "${TMPDIR:-/var/tmp}/tileslide-$suite-base.XXXXXX")
    echo "== bootstrapping a minimal Debian $suite from $mirror"
    if ! debootstrap --variant=minbase "$suite" "$fresh" "$mirror" >"$fresh.log" 2>&1; then
        tail -n 20 "$fresh.log" >&2
        rm -rf --one-file-system "$fresh" "$fresh.log"
        die "debootstrap of $suite from $mirror failed: is the mirror reachable?"
    fi
    mkdir -p "$cache"
    tar -C "$fresh" -cf "$base.partial" .
    mv "$base.partial" "$base"
    rm -rf --one-file-system "$fresh" "$fresh.log"
}

if [[ ! -f $base || -n $(find "$base" -mmin +1440) ]]; then
    bootstrapBase
fi
echo "== unpacking a fresh Debian $suite into $root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [[ $suite == sid || $suite == unstable ]]; then
    # The unstable suite's Release file can outlive its Valid-Until date on the mirror.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99no-valid-until"
fi

mountInside proc /proc -t proc
mountInside sysfs /sys -t sysfs
mountInside /dev /dev --rbind
mount --make-rslave "$root/dev"
mountInside "$project" /mnt/tileslide-source --bind -o ro

echo "== adding git and make"
inside apt-get update --error-on=any || die "cannot reach $mirror from inside the new system"
inside apt-get install -y --no-install-recommends git make
inside git clone --quiet /mnt/tileslide-source /root/tileslide

echo "== make test on Debian $suite"
# JOBS, when set, caps the build's parallel jobs there as it does here.
inside CI=true ${JOBS:+JOBS=$JOBS} bash -c 'cd /root/tileslide && make test'
echo "== Debian $suite: make test passed"
