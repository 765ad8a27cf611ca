#!/usr/bin/env bash
# Runs the fresh-system check, scripts/test-on-debian.sh, as a person runs it, with
# stand-ins first on PATH for debootstrap, mount, umount, chroot, setarch, git, dpkg and id,
# which record what they are asked: nothing is bootstrapped, mounted or run as root. For
# each run, passing or failing at each step, natively or under emulation, it checks that:
# - the new system's /proc, /sys and /dev are mounted before anything runs in it, and /dev
#   is a slave mount there, so that unmounting it cannot unmount the host's /dev;
# - when the script ends, on failure and on SIGTERM too, everything it mounted is
#   unmounted, last mounted first, and the new system's folder is removed;
# - the plain form runs make test; --arch runs make test natively and the tests without the
#   sanitizers under emulation, then make package and make test-package even after failed
#   tests, and fails when any of them failed.
#
#   fresh_system.sh TEST-ON-DEBIAN
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "TEST-ON-DEBIAN"
testOnDebian=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs="$work/stub bin"
calls=$work/calls
# The mount points that the stand-ins hold mounted, one a line, and those made slaves.
mounts=$work/mounts
slaves=$work/slaves

# --- The stand-ins ---

mkdir -p "$stubs"
# Each one records its name and arguments as one line of shell words.
for tool in debootstrap mount umount chroot setarch git dpkg id; do
    cat >"$stubs/$tool" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
{ printf '%q' "${0##*/}"; printf ' %q' "$@"; echo; } >>"$STUB_CALLS"
EOF
done
# It makes the system's folder, with what the script writes into.
cat >>"$stubs/debootstrap" <<'EOF'
operands=()
for word in "$@"; do
    [[ $word == --* ]] || operands+=("$word")
done
mkdir -p "${operands[1]}/etc/apt/apt.conf.d"
EOF
cat >>"$stubs/mount" <<'EOF'
if [[ $1 == --make-rslave ]]; then
    grep -qxF -- "$2" "$STUB_MOUNTS" || { echo "mount: $2: not mounted" >&2; exit 32; }
    echo "$2" >>"$STUB_SLAVES"
else
    echo "${*: -1}" >>"$STUB_MOUNTS"
fi
EOF
cat >>"$stubs/umount" <<'EOF'
target=${*: -1}
grep -qxF -- "$target" "$STUB_MOUNTS" || { echo "umount: $target: not mounted" >&2; exit 32; }
grep -vxF -- "$target" "$STUB_MOUNTS" >"$STUB_MOUNTS.new" || true
mv "$STUB_MOUNTS.new" "$STUB_MOUNTS"
EOF
# It runs nothing: it records the command, without chroot's and env's words and the shell
# that runs it in the clone, and what the system folders were then; it fails with the
# command STUB_FAILING, and with "SIGTERM COMMAND" there the script is ended by SIGTERM as it
# runs that command.
cat >>"$stubs/chroot" <<'EOF'
root=$1
shift
[[ $1 != /usr/bin/env ]] || shift
[[ $1 != -i ]] || shift
while [[ $1 == *=* ]]; do
    shift
done
if [[ $1 == bash && $2 == -c ]]; then
    shift 4
fi
echo "inside: $*" >>"$STUB_CALLS"
for folder in /proc /sys /dev; do
    grep -qxF -- "$root$folder" "$STUB_MOUNTS" ||
        echo "while: $folder was not mounted" >>"$STUB_CALLS"
done
grep -qxF -- "$root/dev" "$STUB_SLAVES" ||
    echo "while: /dev was not a slave mount, its unmounting shared with the host's" >>"$STUB_CALLS"
case ${STUB_FAILING:-} in
"$*") exit 2 ;;
"SIGTERM $*") kill -TERM "$PPID" ;;
esac
EOF
# As i686 on an amd64 host.
cat >>"$stubs/setarch" <<'EOF'
shift
exec "$@"
EOF
# Clones make the clone's folder; the checkout is the folder given.
cat >>"$stubs/git" <<'EOF'
case " $* " in
*" clone "*) mkdir -p "${*: -1}" ;;
*" rev-parse --show-toplevel "*) cd "$2" && pwd ;;
esac
EOF
cat >>"$stubs/dpkg" <<'EOF'
[[ $* == --print-architecture ]] && echo amd64
EOF
cat >>"$stubs/id" <<'EOF'
if [[ $* == -u ]]; then
    echo 0
else
    exec /usr/bin/id "$@"
fi
EOF
chmod +x "$stubs"/*

# The qemu that binfmt_misc runs arm64 programs with, as qemu-user-static registers it.
binfmt=$work/binfmt_misc
mkdir "$binfmt"
printf 'enabled\ninterpreter /usr/libexec/qemu-binfmt/aarch64-binfmt-P\nflags: POCF\n' \
    >"$binfmt/qemu-aarch64"

# Nothing real may be mounted or entered: every tool that does so must be a stand-in.
for tool in debootstrap mount umount chroot setarch; do
    [[ $(PATH="$stubs:$PATH" command -v "$tool") == "$stubs/$tool" ]] ||
        { echo "the stand-in for $tool is not found first on PATH"; exit 1; }
done

addGitAndMake="apt-get install -y --no-install-recommends git make"
# The commands run inside besides updating the package lists and adding git and make, with
# the check's JOBS.
ctest="ctest --test-dir build --output-on-failure -j 3"
native="make test;make package;make test-package"
emulated="make build;$ctest;make package;make test-package"

# The script's arguments | the command that fails inside (none) | whether the script must
# pass | the commands it must run inside, in order.
cases=(
    "sid||pass|make test"
    "sid|make test|fail|make test"
    "sid|apt-get update --error-on=any|fail|"
    "sid|SIGTERM make test|fail|make test"
    "--arch i386 sid||pass|$native"
    "--arch i386 sid|make test|fail|$native"
    "--arch arm64 trixie||pass|$emulated"
    "--arch arm64 trixie|$ctest|fail|$emulated"
    "--arch arm64 trixie|make build|fail|make build;make package;make test-package"
    "--arch arm64 trixie|make package|fail|make build;$ctest;make package"
    "--arch i386 sid|make test-package|fail|$native"
    "--arch arm64 trixie|SIGTERM make package|fail|make build;$ctest;make package"
)
# The mount point of each recorded mount or umount call read on standard input: its last word.
mountPoints() {
    local line words
    while IFS= read -r line; do
        eval "words=($line)"
        echo "${words[-1]}"
    done
}

export STUB_CALLS=$calls STUB_MOUNTS=$mounts STUB_SLAVES=$slaves
for case in "${cases[@]}"; do
    IFS='|' read -r arguments failing expected commands <<<"$case"
    read -ra words <<<"$arguments"
    what="test-on-debian.sh $arguments${failing:+ with $failing failing}"
    : >"$calls"
    : >"$mounts"
    : >"$slaves"
    # A TMPDIR with a space, which the new system's folder is made in.
    tmp="$work/tmp dir"
    rm -rf "$tmp" "$work/cache"
    mkdir "$tmp"
    status=0
    PATH="$stubs:$PATH" TMPDIR="$tmp" XDG_CACHE_HOME="$work/cache" JOBS=3 \
        DEBIAN_MIRROR=http://mirror.invalid/debian TILESLIDE_BINFMT_MISC="$binfmt" \
        STUB_FAILING="$failing" "$testOnDebian" "${words[@]}" >"$work/run.log" 2>&1 ||
        status=$?
    if [[ $expected == pass ]]; then
        ((status == 0)) || fail "$what ended with $status, not 0"
    else
        ((status != 0)) || fail "$what passed"
    fi

    # What ran inside, after the package lists and git and make.
    ran=$(sed -n 's/^inside: //p' "$calls" |
        grep -vxF -e "apt-get update --error-on=any" -e "$addGitAndMake" | paste -sd ';' || true)
    [[ $ran == "$commands" ]] || fail "$what ran inside [$ran], not [$commands]"
    grep -q '^inside: ' "$calls" || fail "$what ran nothing inside"
    while IFS= read -r line; do
        fail "$what ran a command inside while $line"
    done < <(sed -n 's/^while: //p' "$calls" | sort -u)

    # Unmounted last mounted first, by the same names, and nothing left.
    mounted=$(grep '^mount ' "$calls" | grep -v '^mount --make-rslave ' | mountPoints | tac)
    unmounted=$(grep '^umount ' "$calls" | mountPoints)
    [[ -n $mounted ]] || fail "$what mounted nothing"
    [[ $unmounted == "$mounted" ]] || fail "$what unmounted [$(paste -sd ' ' <<<"$unmounted")]," \
        "not [$(paste -sd ' ' <<<"$mounted")]"
    [[ ! -s $mounts ]] || fail "$what left mounted: $(paste -sd ' ' "$mounts")"
    left=$(find "$tmp" -mindepth 1 -maxdepth 1)
    [[ -z $left ]] || fail "$what left behind: $left"
    if ((failures > 0)); then
        echo "-- test-on-debian.sh said:"
        cat "$work/run.log"
        echo "-- and called:"
        cat "$calls"
        exit 1
    fi
done

endChecks "the fresh-system check: ${#cases[@]} runs mounted, unmounted and judged as expected"
