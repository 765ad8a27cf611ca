#!/usr/bin/env bash
# Builds tileslide as a distribution's maintainer packages it, and checks the result: on a
# fresh minimal Debian of the suite with only the Build-Depends that the build needs, the
# project's committed HEAD as an unpacked source tree, the maintainer's debian/ of
# packaging/debian (plain dh with CMake, the program in /usr/games), and CI=true in the
# environment as the distribution's CI sets it. Three builds: without the checks
# (DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck), before GoogleTest, which only
# the tests need, is installed; then with the tests, which must run and pass; and with the
# tests configured off by the maintainer, where ctest must find none and pass. Each package
# must pass lintian with no error or warning and hold the program and the launcher in
# /usr/games and a menu entry that starts the launcher; and `cmake --install` must install
# no copyright or changelog of ours to stand beside the maintainer's. The package built
# with the tests must pass its autopkgtest, the maintainer's debian/tests, run on this
# fresh system as Debian's CI runs it.
#
#   sudo scripts/check-distribution-build.sh SUITE      SUITE: sid, trixie, ...
#
# JOBS, when set, caps the build's parallel jobs. See lib/fresh-debian.sh for the mirror,
# the cache and the clean-up. Sourced, it only defines its functions, main among them: its self-test
# runs main with stand-ins for the fresh system.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/fresh-debian.sh"
source "$(dirname "$0")/lib/package-gates.sh"

# Where the source is unpacked and each package built, in the fresh system.
builder=/root

# Each build in the order it runs: the build's name | its DEB_BUILD_PROFILES, with which
# its Build-Depends are installed, and DEB_BUILD_OPTIONS besides parallel | what it adds to
# the maintainer's configure | how its tests run (see testsRan) | whether its package's
# autopkgtest runs. The first build finds only the Build-Depends of a build without the
# checks installed.
builds=(
    "nocheck|nocheck|nocheck||never|no"
    "tests-on||||all|yes"
    "tests-off|||-DTILESLIDE_BUILD_TESTS=OFF|none|no"
)

# unpackSource FOLDER: the source tree as the distribution unpacks it, with the
# maintainer's debian/ added.
unpackSource() {
    inside mkdir -p "$1"
    inside tar -C "$1" -xf "$builder/source.tar"
    inside cp -r "$1/tileslide-$version/packaging/debian" "$1/tileslide-$version/debian"
}

# installBuildDepends [apt-get build-dep's options...]: the Build-Depends of the source
# tree's debian/control, nothing recommended.
installBuildDepends() {
    local installed
    installed=$(inside apt-get build-dep -y --no-install-recommends "$@" \
        "$builder/source/tileslide-$version" </dev/null 2>&1) || {
        echo "$installed"
        die "the Build-Depends cannot be installed on Debian $suite"
    }
}

# Checks the package built in BUILDER/BUILD; every failure ends the script with its line.
checkPackage() {
    local build=$1 folder=$builder/$1 deb=tileslide_${version}_$arch.deb

    echo "== lintian on the package built $build"
    inside lintian --fail-on error,warning "$folder/tileslide_${version}_$arch.changes" ||
        die "$build: lintian reports an error or a warning about the maintainer's package"

    inside dpkg-deb -x "$folder/$deb" "$folder/unpacked" || die "$build: no package $deb to unpack"
    startsThroughLauncher "$root$folder/unpacked" ||
        die "$build: the package's menu entry does not start its launcher"

    # The package's copyright and changelog are dh's, from the maintainer's debian/, put
    # over whatever the install left there; so the install itself is looked at, the
    # maintainer's build folder installed once more on its own.
    inside env DESTDIR="$folder/plain" cmake --install \
        "$folder/tileslide-$version/obj-$hostType" >/dev/null ||
        die "$build: cmake --install of the maintainer's build folder failed"
    noUpstreamPackagingFiles "$root$folder/plain" ||
        die "$build: cmake --install puts upstream's packaging files in the package"
}

# Runs debian/tests on the package built in BUILDER/BUILD as Debian's CI does: autopkgtest,
# with this system itself as the testbed (its null server), installs the package and the
# tests' Depends, and runs each test, which fails on a failing status or on standard error.
autopkgtestPasses() {
    local build=$1 folder=$builder/$1
    echo "== autopkgtest of the package built $build: the maintainer's debian/tests"
    inside autopkgtest --output-dir "$folder/autopkgtest" "$folder/tileslide_${version}_$arch.deb" \
        "$folder/tileslide-$version" -- null </dev/null ||
        die "$build: the package's autopkgtest failed on Debian $suite"
}

# The step of the build that failed and the first error in its log, in one line.
firstError() {
    local step error
    step=$(grep -m 1 -oE '^dh_[a-z_]+: error' "$1" | cut -d : -f 1) || true
    # CMake's message follows on lines of its own, up to an empty one.
    error=$(awk 'found && (!cmake || /^$|^Call Stack/) { exit }
        /^(CMake Error|FAILED:|dpkg-[a-z]+: error|make(\[[0-9]+\])?: \*\*\*)|\*\*\*Failed|^[^ ]+:[0-9]+(:[0-9]+)?: (fatal )?error:/ {
            found = 1; cmake = /^CMake Error/ }
        found { sub(/^ +/, ""); printf "%s%s", (printed++ ? " " : ""), $0 }' "$1")
    echo "${step:-a step} failed${error:+: $error}"
}

# buildAndCheck BUILD: the build of that line of builds, and the checks of its package.
buildAndCheck() {
    local name profiles options configure tests autopkgtest folder log
    IFS='|' read -r name profiles options configure tests autopkgtest <<<"$1"
    folder=$builder/$name
    echo "== adding the Build-Depends of the build $name"
    installBuildDepends ${profiles:+-P "$profiles"}
    inside dpkg-query -W cmake debhelper libsfml-dev lintian
    if [[ $profiles == *nocheck* ]] && inside dpkg-query -W libgtest-dev >/dev/null 2>&1; then
        die "$name: GoogleTest came with the Build-Depends of a build without the checks"
    fi
    echo "== the maintainer's build, $name, on Debian $suite: dpkg-buildpackage with CI=true"
    unpackSource "$folder"
    if [[ -n $configure ]]; then
        # The maintainer's own configure option, after the one of the debian/ it starts from.
        sed -i "s|^\(\tdh_auto_configure -- .*\)$|\1 $configure|" \
            "$root$folder/tileslide-$version/debian/rules"
        grep -qF -- " $configure" "$root$folder/tileslide-$version/debian/rules" ||
            die "$name: the maintainer's debian/rules has no dh_auto_configure line to add $configure to"
    fi
    log=$root$folder/build.log
    if ! inside env CI=true DEB_BUILD_PROFILES="$profiles" \
        DEB_BUILD_OPTIONS="${options:+$options }parallel=${JOBS:-$(nproc)}" \
        bash -c "cd '$folder/tileslide-$version' && dpkg-buildpackage -us -uc -b" \
        </dev/null >"$log" 2>&1; then
        cat "$log"
        die "$name: the maintainer's dpkg-buildpackage failed on Debian $suite: $(firstError "$log")"
    fi
    # How dh configured it: the nocheck build turns BUILD_TESTING off there.
    grep -m 1 -E '^\s+cd obj-[^ ]+ && .*cmake -D' "$log" || true
    testsRan "$tests" "$log" || die "$name: the tests did not run as the build asks"
    checkPackage "$name"
    if [[ $autopkgtest == yes ]]; then
        autopkgtestPasses "$name"
    fi
    echo "== $name: the maintainer's package passed"
}

main() {
    [[ $# -eq 1 ]] || usage "SUITE   (sid, trixie, ...)"
    project=$(thisCheckout)
    version=$(sed -n 's/^project(tileslide VERSION \([0-9.]*\).*/\1/p' "$project/CMakeLists.txt")
    [[ -n $version ]] || die "no version in the project() line of CMakeLists.txt"

    freshDebian "$1"

    # The source tree, made from the committed HEAD on this side, since a git work tree's
    # repository may lie outside the checkout.
    git -C "$project" archive --prefix="tileslide-$version/" -o "$root$builder/source.tar" HEAD
    unpackSource "$builder/source"

    echo "== adding the maintainer's tools, nothing recommended"
    installed=$(inside apt-get install -y --no-install-recommends build-essential debhelper \
        lintian autopkgtest </dev/null 2>&1) || {
        echo "$installed"
        die "build-essential, debhelper, lintian and autopkgtest cannot be installed on Debian $suite"
    }
    packaged=$(inside dpkg-parsechangelog -l "$builder/source/tileslide-$version/debian/changelog" -SVersion)
    [[ $packaged == "$version" ]] ||
        die "packaging/debian/changelog packages version $packaged, CMakeLists.txt says $version"
    arch=$(inside dpkg --print-architecture)
    hostType=$(inside dpkg-architecture -qDEB_HOST_GNU_TYPE)

    for build in "${builds[@]}"; do
        buildAndCheck "$build"
    done
    echo "== Debian $suite: the maintainer's plain dh build passed, without the checks, with the tests and its autopkgtest, and without them"
}

# Run, not sourced.
if ! (return 0 2>/dev/null); then
    main "$@"
fi
