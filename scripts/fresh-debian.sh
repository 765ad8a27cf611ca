# Shared by the scripts that try tileslide on a fresh system; sourced, not run.
#
# freshDebian SUITE unpacks a fresh minimal Debian of the suite (bootstrapped with
# debootstrap from the Debian mirror that the host's apt uses, or DEBIAN_MIRROR, and cached
# for a day under ~/.cache/tileslide) into a new folder, mounts /proc, /sys and /dev there,
# and updates its package lists. `inside COMMAND...` runs a command in it. When the script
# ends, even on failure or Ctrl-C, whatever still runs inside is killed, everything mounted
# is unmounted and the folder is removed. The host's own packages are never touched.

die() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# The mirror from which the host's apt fetches Debian itself, not its security archive.
hostDebianMirror() {
    local mirrors
    mirrors=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null | sort -u)
    awk '$1 == "Debian" { print $2; exit }' <<<"$mirrors"
}

# Ends what still runs inside, unmounts in reverse order, and removes the copy only when
# nothing is mounted under it any more.
cleanUpFreshDebian() {
    local status=$? pidRoot mountPoint index
    trap - EXIT INT TERM
    if [[ -n ${root:-} ]]; then
        for pidRoot in /proc/[0-9]*/root; do
            if [[ $(readlink "$pidRoot" 2>/dev/null) == "$root" ]]; then
                kill -KILL "$(basename "$(dirname "$pidRoot")")" 2>/dev/null || true
            fi
        done
        for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
            mountPoint=${mounted[index]}
            umount -R "$mountPoint" 2>/dev/null || umount -R -l "$mountPoint" ||
                echo "could not unmount $mountPoint" >&2
        done
        # mountinfo writes a space in a path as \040; TMPDIR may hold one.
        if grep -qF " ${root// /\\040}/" /proc/self/mountinfo; then
            echo "$root still has mounts under it; left in place" >&2
        else
            rm -rf --one-file-system "$root"
        fi
    fi
    exit "$status"
}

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
    # Written aside and then renamed, so that a run beside this one never reads half of it.
    tar -C "$fresh" -cf "$base.$$" .
    mv "$base.$$" "$base"
    rm -rf --one-file-system "$fresh" "$fresh.log"
}

freshDebian() {
    suite=$1
    [[ $suite =~ ^[a-z]+$ ]] || die "not a Debian suite: $suite"
    ((EUID == 0)) || die "run it as root: debootstrap, mount and chroot need it"
    command -v debootstrap >/dev/null || die "debootstrap is missing (apt-get install debootstrap)"
    mirror=${DEBIAN_MIRROR:-$(hostDebianMirror || true)}
    [[ -n $mirror ]] || die "the host's apt uses no Debian mirror that apt knows of (run" \
        "apt-get update first, or set DEBIAN_MIRROR to the address of one)"
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/tileslide
    base=$cache/debian-$suite-minbase.tar
    mounted=()
    trap cleanUpFreshDebian EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/tileslide-$suite.XXXXXX")

    if [[ ! -f $base || -n $(find "$base" -mmin +1440) ]]; then
        bootstrapBase
    fi
    echo "== unpacking a fresh Debian $suite into $root"
    tar -C "$root" -xf "$base"
    # The new system's / as on any system (not mktemp's 0700, which the tar file took on),
    # so that its users and apt's own can reach it.
    chmod 755 "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    if [[ $suite == sid || $suite == unstable ]]; then
        # The unstable suite's Release file can outlive its Valid-Until date on the mirror.
        echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99no-valid-until"
    fi
    mountInside proc /proc -t proc
    mountInside sysfs /sys -t sysfs
    mountInside /dev /dev --rbind
    mount --make-rslave "$root/dev"
    inside apt-get update --error-on=any || die "cannot reach $mirror from inside the new system"
}
