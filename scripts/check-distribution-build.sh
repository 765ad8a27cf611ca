#!/usr/bin/env bash
# Builds tileslide as a distribution's maintainer packages it, and checks the result: on a
# fresh minimal Debian of the suite with only the Build-Depends that the build needs, the
# project's committed HEAD as an unpacked source tree, a debian/ of the maintainer's own
# (plain dh with CMake and Ninja, the program in /usr/games), and CI=true in the
# environment as the distribution's CI sets it. Twice: with the tests, which must run and
# pass, and with the tests configured off. Each package must pass lintian with no error or
# warning and hold the program in /usr/games and a menu entry that starts
# /usr/games/tileslide-xterm; and `cmake --install` must install no copyright or changelog
# of ours to stand beside the maintainer's.
#
#   sudo scripts/check-distribution-build.sh SUITE      SUITE: sid, trixie, ...
#
# JOBS, when set, caps the build's parallel jobs. See fresh-debian.sh for the mirror, the
# cache and the clean-up.
set -euo pipefail
source "$(dirname "$0")/fresh-debian.sh"

[[ $# -eq 1 ]] || {
    echo "usage: $0 SUITE   (sid, trixie, ...)" >&2
    exit 2
}
project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
version=$(sed -n 's/^project(tileslide VERSION \([0-9.]*\).*/\1/p' "$project/CMakeLists.txt")
[[ -n $version ]] || die "no version in the project() line of CMakeLists.txt"

# What each build adds to the maintainer's configure.
variants=(tests-on tests-off)
declare -A configureOptions=(
    [tests-on]=""
    [tests-off]=" -DTILESLIDE_BUILD_TESTS=OFF"
)

freshDebian "$1"

echo "== adding the maintainer's tools and the Build-Depends, nothing recommended"
installed=$(inside apt-get install -y --no-install-recommends build-essential debhelper \
    cmake ninja-build libsfml-dev libx11-dev libgtest-dev lintian git </dev/null 2>&1) || {
    echo "$installed"
    die "the Build-Depends cannot be installed on Debian $suite"
}
inside dpkg-query -W cmake debhelper libgtest-dev libsfml-dev lintian
mountInside "$project" /mnt/tileslide-source --bind -o ro
inside git clone --quiet /mnt/tileslide-source /root/clone
arch=$(inside dpkg --print-architecture)
hostType=$(inside dpkg-architecture -qDEB_HOST_GNU_TYPE)
# The newest Standards-Version that this lintian knows, so that it finds the control
# file neither out of date nor ahead of it.
standards=$(inside perl -MJSON::PP -e 'local $/; open my $f, "<", $ARGV[0] or die;
    print decode_json(<$f>)->{releases}[0]{version} =~ s/\.0$//r' \
    /usr/share/lintian/data/debian-policy/releases.json) ||
    die "this lintian names no Standards-Version"

# The maintainer's debian/ in the source tree TREE, for a configure with the options.
writeMaintainersDebianFolder() {
    local tree=$1 options=$2 debian=$1/debian
    mkdir -p "$debian/source"
    echo "3.0 (native)" >"$debian/source/format"
    cat >"$debian/control" <<EOF
Source: tileslide
Section: games
Priority: optional
Maintainer: Pat Packager <pat@packagers.example.org>
Build-Depends: debhelper-compat (= 13),
               cmake,
               ninja-build,
               libgtest-dev,
               libsfml-dev,
               libx11-dev
Standards-Version: $standards
Homepage: https://tileslide.example.org/
Rules-Requires-Root: no

Package: tileslide
Architecture: any
Depends: \${misc:Depends}, \${shlibs:Depends}, xterm
Description: sliding-tile number puzzle for the text console
 A 4 x 4 board of powers of two, printed as text after every move. The arrow
 keys slide the tiles; two equal tiles that meet merge into one of double
 value. The game is over when the board is full and no neighbours are equal.
 .
 The menu entry opens the game in an xterm window of its own.
EOF
    printf '#!/usr/bin/make -f\n\n%%:\n\tdh $@ --buildsystem=cmake+ninja\n\n%s\n\t%s\n' \
        "override_dh_auto_configure:" \
        "dh_auto_configure -- -DCMAKE_INSTALL_BINDIR=games$options" >"$debian/rules"
    chmod 755 "$debian/rules"
    cat >"$debian/changelog" <<EOF
tileslide ($version) unstable; urgency=medium

  * Initial release.

 -- Pat Packager <pat@packagers.example.org>  $(date -R)
EOF
    cat >"$debian/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tileslide
Source: https://tileslide.example.org/

Files: *
Copyright: 2026 The tileslide developers
License: Expat

Files: debian/*
Copyright: 2026 Pat Packager <pat@packagers.example.org>
License: Expat

License: Expat
EOF
    # The license's text as upstream words it, from its first paragraph after the
    # copyright line, each line indented and each empty line a lone dot.
    sed -n '/^Permission/,$p' "$tree/LICENSE" | sed -e 's/^$/./' -e 's/^/ /' \
        >>"$debian/copyright"
}

# Checks the package built in /root/VARIANT; every failure ends the script with its line.
checkPackage() {
    local variant=$1 folder=/root/$1
    local deb=tileslide_${version}_$arch.deb unpacked=$root/root/$1/unpacked
    local plain=$root/root/$1/plain entry exec packagingFiles

    echo "== lintian on the package built $variant"
    inside lintian --fail-on error,warning "$folder/tileslide_${version}_$arch.changes" ||
        die "$variant: lintian reports an error or a warning about the maintainer's package"

    inside dpkg-deb -x "$folder/$deb" "$folder/unpacked" || die "$variant: no package $deb to unpack"
    [[ -x $unpacked/usr/games/tileslide ]] ||
        die "$variant: the package holds no program /usr/games/tileslide"
    [[ -x $unpacked/usr/games/tileslide-xterm ]] ||
        die "$variant: the package holds no launcher /usr/games/tileslide-xterm"
    entry=$unpacked/usr/share/applications/tileslide.desktop
    [[ -f $entry ]] || die "$variant: the package holds no menu entry tileslide.desktop"
    exec=$(grep '^Exec=' "$entry") || die "$variant: the menu entry has no Exec line"
    [[ $exec =~ ^Exec=\"?/usr/games/tileslide-xterm\"?( |$) ]] ||
        die "$variant: the menu entry's $exec does not start /usr/games/tileslide-xterm"

    # The package's copyright and changelog are dh's, from the maintainer's debian/, put
    # over whatever the install left there; so the install itself is looked at, the
    # maintainer's build folder installed once more on its own.
    inside env DESTDIR="$folder/plain" cmake --install \
        "$folder/tileslide-$version/obj-$hostType" >/dev/null ||
        die "$variant: cmake --install of the maintainer's build folder failed"
    packagingFiles=$(find "$plain" -path '*/share/doc/*' \( -name copyright -o -name 'changelog*' \) \
        -printf '%P\n' | xargs)
    [[ -z $packagingFiles ]] ||
        die "$variant: cmake --install puts upstream's packaging files beside dh's: $packagingFiles"
}

# The tests' summary in the build's log: how many ran, for the build with the tests; none,
# and a pass all the same, for the build without.
checkTestsRan() {
    local variant=$1 log=$2 summary
    # What the configure left out, and how the tests were run.
    sed -n '/^CMake Warning/,/^\(--\|Call Stack\)/p' "$log"
    grep -A 1 '^\s*dh_auto_test' "$log" || true
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$|^No tests were found' \
        "$log" | tail -n 1) || true
    sed -n '/^The following tests did not run:/,/^$/p' "$log"
    case $variant in
    tests-on)
        [[ $summary =~ ^100%\ tests\ passed,\ 0\ tests\ failed\ out\ of\ [1-9] ]] ||
            die "$variant: dh_auto_test ran no test, or not all passed: '${summary:-no summary}'"
        ;;
    tests-off)
        [[ $summary == "No tests were found"* ]] ||
            die "$variant: dh_auto_test did not run ctest to find no test: '${summary:-no summary}'"
        ;;
    esac
    echo "== $variant: ${summary:-no tests}"
}

# The step of the build that failed and the first error in its log, in one line.
firstError() {
    local step error
    step=$(grep -m 1 -oE '^dh_[a-z_]+: error' "$1" | cut -d : -f 1) || true
    # CMake's message follows on lines of its own, up to an empty one.
    error=$(awk 'found && (!cmake || /^$|^Call Stack/) { exit }
        /^(CMake Error|ninja: error|FAILED:|dpkg-[a-z]+: error)|\*\*\*Failed/ {
            found = 1; cmake = /^CMake Error/ }
        found { sub(/^ +/, ""); printf "%s%s", (printed++ ? " " : ""), $0 }' "$1")
    echo "${step:-a step} failed${error:+: $error}"
}

for variant in "${variants[@]}"; do
    folder=/root/$variant
    tree=$root$folder/tileslide-$version
    echo "== the maintainer's build, $variant, on Debian $suite: dpkg-buildpackage with CI=true"
    inside mkdir -p "$folder"
    if ! inside git -C /root/clone archive --prefix="tileslide-$version/" \
        -o "$folder/source.tar" HEAD || ! inside tar -C "$folder" -xf "$folder/source.tar"; then
        die "$variant: cannot unpack the committed HEAD as a source tree"
    fi
    writeMaintainersDebianFolder "$tree" "${configureOptions[$variant]}"
    log=$root$folder/build.log
    if ! inside env CI=true DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" \
        bash -c "cd '$folder/tileslide-$version' && dpkg-buildpackage -us -uc -b" \
        </dev/null >"$log" 2>&1; then
        cat "$log"
        die "$variant: the maintainer's dpkg-buildpackage failed on Debian $suite: $(firstError "$log")"
    fi
    checkTestsRan "$variant" "$log"
    checkPackage "$variant"
    echo "== $variant: the maintainer's package passed"
done
echo "== Debian $suite: the maintainer's plain dh build passed, with the tests and without"
