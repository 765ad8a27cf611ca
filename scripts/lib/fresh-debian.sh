# shellcheck shell=bash
# A fresh minimal Debian system for the checks that try the game on one; sourced, not run,
# after lib/common.sh, whose die it uses. Sourcing it defines functions and nothing else.
#
# freshDebian SUITE [ARCH] unpacks a fresh minimal Debian of the suite for the Debian
# architecture ARCH (by default the host's; bootstrapped with debootstrap from the Debian
# mirror that the host's apt uses, or DEBIAN_MIRROR, and cached for a day under
# ~/.cache/tileslide) into a new folder, mounts /proc, /sys and /dev there, and updates its
# package lists. `inside COMMAND...` runs a command in it. When the script ends, even on
# failure or Ctrl-C, whatever still runs inside is killed, everything mounted is unmounted
# and the folder is removed. The host's own packages are never touched. It sets, for the
# script that called it: root (the new system's folder), suite, arch, mirror, and
# emulated (true where the system's programs run under qemu).
#
# i386 runs natively on amd64, under `setarch i686`, so that the system inside sees a 32-bit
# machine in uname as it would on its own. Any other architecture runs through the kernel's
# binfmt_misc and qemu-user-static, which the host must have set up (apt-get install
# qemu-user-static binfmt-support), with the interpreter fixed at registration, so that it
# need not be copied into the new system. For its own tests, TILESLIDE_BINFMT_MISC names the
# folder in which binfmt_misc is read (/proc/sys/fs/binfmt_misc).

# The mirror from which the host's apt fetches Debian itself, not its security archive.
hostDebianMirror() {
    local mirrors
    # shellcheck disable=SC2016 # the dollars are apt-get's fields, not the shell's
    mirrors=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null | sort -u)
    awk '$1 == "Debian" { print $2; exit }' <<<"$mirrors"
}

# Ends what still runs inside, unmounts in reverse order, and removes the copy only when
# nothing is mounted under it any more.
cleanUpFreshDebian() {
    local status=$? pidRoot mountPoint index
    trap - EXIT INT TERM
    # A bootstrap cut short leaves a folder that the same trap must remove.
    if [[ -n ${bootstrapping:-} ]]; then
        rm -rf --one-file-system "$bootstrapping" "$bootstrapping.log" "$base.$$"
    fi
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
    "${personality[@]}" chroot "$root" /usr/bin/env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

bootstrapBase() {
    local fresh script=()
    # A suite newer than the host's debootstrap, such as the next testing, is bootstrapped
    # as unstable is, which is what debootstrap's own script of each new suite does.
    if [[ ! -e ${DEBOOTSTRAP_DIR:-/usr/share/debootstrap}/scripts/$suite ]]; then
        script=("${DEBOOTSTRAP_DIR:-/usr/share/debootstrap}/scripts/sid")
    fi
    fresh=$(mktemp -d "${TMPDIR:-/var/tmp}/tileslide-$suite-$arch-base.XXXXXX")
    bootstrapping=$fresh
    echo "== bootstrapping a minimal Debian $suite for $arch from $mirror"
    if ! "${personality[@]}" debootstrap --variant=minbase --arch="$arch" "$suite" "$fresh" \
        "$mirror" "${script[@]}" >"$fresh.log" 2>&1; then
        tail -n 20 "$fresh.log" >&2
        rm -rf --one-file-system "$fresh" "$fresh.log"
        die "debootstrap of $suite for $arch from $mirror failed: is the mirror reachable," \
            "and is $arch one of the suite's architectures?"
    fi
    mkdir -p "$cache"
    # Written aside and then renamed, so that a run beside this one never reads half of it.
    tar -C "$fresh" -cf "$base.$$" .
    mv "$base.$$" "$base"
    rm -rf --one-file-system "$fresh" "$fresh.log"
    bootstrapping=
}

# The name under which binfmt_misc knows an architecture's emulator, as qemu-user-static
# registers it: qemu-NAME.
qemuName() {
    case $1 in
    amd64) echo x86_64 ;;
    arm64) echo aarch64 ;;
    armel | armhf) echo arm ;;
    ppc64el) echo ppc64le ;;
    *) echo "$1" ;;
    esac
}

# Sets `personality`, the command that runs the new system's programs as that machine's own
# (empty where nothing is needed), and `emulated`, true where they run under qemu, or ends
# the script when the host cannot run them at all.
machineFor() {
    local hostArch emulator
    hostArch=$(dpkg --print-architecture)
    personality=()
    emulated=false
    if [[ $arch == "$hostArch" ]]; then
        return
    elif [[ $hostArch:$arch == amd64:i386 ]]; then
        personality=(setarch i686)
        return
    fi
    emulator=${TILESLIDE_BINFMT_MISC:-/proc/sys/fs/binfmt_misc}/qemu-$(qemuName "$arch")
    if ! grep -qsx enabled "$emulator"; then
        die "this $hostArch host cannot run $arch programs: $emulator is not enabled" \
            "(apt-get install qemu-user-static binfmt-support)"
    fi
    # shellcheck disable=SC2034 # read by the scripts that source this one
    emulated=true
}

freshDebian() {
    suite=$1
    arch=${2:-$(dpkg --print-architecture)}
    [[ $suite =~ ^[a-z]+$ ]] || die "not a Debian suite: $suite"
    [[ $arch =~ ^[a-z0-9]+$ ]] || die "not a Debian architecture: $arch"
    (($(id -u) == 0)) || die "run it as root: debootstrap, mount and chroot need it"
    command -v debootstrap >/dev/null || die "debootstrap is missing (apt-get install debootstrap)"
    machineFor
    mirror=${DEBIAN_MIRROR:-$(hostDebianMirror || true)}
    [[ -n $mirror ]] || die "the host's apt uses no Debian mirror that apt knows of (run" \
        "apt-get update first, or set DEBIAN_MIRROR to the address of one)"
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/tileslide
    base=$cache/debian-$suite-$arch-minbase.tar
    mounted=()
    trap cleanUpFreshDebian EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/tileslide-$suite-$arch.XXXXXX")

    if [[ ! -f $base || -n $(find "$base" -mmin +1440) ]]; then
        bootstrapBase
    fi
    echo "== unpacking a fresh Debian $suite for $arch into $root"
    tar -C "$root" -xf "$base"
    # The new system's / as on any system (not mktemp's 0700, which the tar file took on),
    # so that its users and apt's own can reach it.
    chmod 755 "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # A Release file can outlive its Valid-Until date on a mirror, unstable's and testing's
    # most often; the packages it lists are still the suite's, which is all that is tried here.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99no-valid-until"
    mountInside proc /proc -t proc
    mountInside sysfs /sys -t sysfs
    mountInside /dev /dev --rbind
    mount --make-rslave "$root/dev"
    inside apt-get update --error-on=any || die "cannot reach $mirror from inside the new system"
}
