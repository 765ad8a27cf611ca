#!/usr/bin/env bash
# Runs the distribution build check whole on this machine, with stand-ins for the fresh
# system and for the Debian tools it runs there, and feeds it what it must reject: a build
# whose tests fail, GoogleTest brought by the Build-Depends of the build without the
# checks, a package whose autopkgtest fails, a packaging changelog of another version than
# CMakeLists.txt's, a package in which lintian finds an error or a warning, and an install
# that puts upstream's copyright into the package. The stand-in of apt-get build-dep
# installs GoogleTest, as Debian's does, unless the nocheck profile leaves it out.
#
#   distribution_build.sh CHECK-DISTRIBUTION-BUILD
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
(($# == 1)) || usage "CHECK-DISTRIBUTION-BUILD"
check=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/stubs
mkdir "$stubs"

# What each case sets, read by the stand-ins: the summary of the ctest run of the build
# with the tests, autopkgtest's status, whether apt-get build-dep brings GoogleTest
# whatever the profile, and the package's faults (see faults below).
export STUB_STATE=$work/state

stub() {
    cat >"$stubs/$1"
    chmod +x "$stubs/$1"
}

stub apt-get <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$STUB_STATE/apt-get.log"
if [ "$1" = build-dep ]; then
    case " $* " in
    *" -P nocheck "*) [ ! -e "$STUB_STATE/profile-ignored" ] || touch "$STUB_STATE/gtest" ;;
    *) touch "$STUB_STATE/gtest" ;;
    esac
fi
EOF
stub dpkg-query <<'EOF'
#!/bin/sh
if [ "$2" = libgtest-dev ]; then
    [ -e "$STUB_STATE/gtest" ]
fi
EOF
stub dpkg-parsechangelog <<'EOF'
#!/bin/sh
if [ -e "$STUB_STATE/packaged-version" ]; then
    cat "$STUB_STATE/packaged-version"
else
    sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$2"
fi
EOF
stub dpkg <<'EOF'
#!/bin/sh
echo amd64
EOF
stub dpkg-architecture <<'EOF'
#!/bin/sh
echo x86_64-linux-gnu
EOF
# As lintian does, it prints the case's tags, and fails when one is of a kind that
# --fail-on names: errors alone when it is not given.
stub lintian <<'EOF'
#!/bin/sh
failOn=error
while [ $# -gt 0 ]; do
    case $1 in
    --fail-on) failOn=$2 && shift ;;
    --fail-on=*) failOn=${1#--fail-on=} ;;
    esac
    shift
done
[ -e "$STUB_STATE/lintian-tags" ] || exit 0
cat "$STUB_STATE/lintian-tags"
for kind in $(echo "$failOn" | tr , ' '); do
    case $kind in
    error) letter=E ;;
    warning) letter=W ;;
    info) letter=I ;;
    pedantic) letter=P ;;
    *) continue ;;
    esac
    if grep -q "^$letter: " "$STUB_STATE/lintian-tags"; then
        exit 2
    fi
done
EOF
# A build in the source tree: the log of dh's steps, its tests run as the profile, the
# maintainer's configure and the case say, and the package beside the tree.
stub dpkg-buildpackage <<'EOF'
#!/bin/sh
version=${PWD##*/tileslide-}
echo '   dh_auto_configure -O--buildsystem=cmake'
echo '	cd obj-x86_64-linux-gnu && cmake -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games ..'
case ${DEB_BUILD_PROFILES:-} in
*nocheck*) ;;
*)
    echo '   dh_auto_test -O--buildsystem=cmake'
    if grep -q -- -DTILESLIDE_BUILD_TESTS=OFF debian/rules; then
        echo 'No tests were found!!!'
    else
        cat "$STUB_STATE/tests-summary"
    fi
    ;;
esac
mkdir -p obj-x86_64-linux-gnu
touch "../tileslide_${version}_amd64.changes" "../tileslide_${version}_amd64.deb"
EOF
# The package unpacked: the program and the launcher, and the menu entry that starts it.
stub dpkg-deb <<'EOF'
#!/bin/sh
mkdir -p "$3/usr/games" "$3/usr/share/applications"
printf '#!/bin/sh\n' >"$3/usr/games/tileslide"
printf '#!/bin/sh\n' >"$3/usr/games/tileslide-xterm"
chmod 755 "$3/usr/games/tileslide" "$3/usr/games/tileslide-xterm"
printf '%s\n' '[Desktop Entry]' 'Exec=/usr/games/tileslide-xterm' \
    >"$3/usr/share/applications/tileslide.desktop"
EOF
stub cmake <<'EOF'
#!/bin/sh
mkdir -p "$DESTDIR/usr/games"
if [ -e "$STUB_STATE/upstream-copyright" ]; then
    mkdir -p "$DESTDIR/usr/share/doc/tileslide"
    touch "$DESTDIR/usr/share/doc/tileslide/copyright"
fi
EOF
stub autopkgtest <<'EOF'
#!/bin/sh
echo "autopkgtest $*" >>"$STUB_STATE/autopkgtest.log"
exit "$(cat "$STUB_STATE/autopkgtest-status")"
EOF

# The fresh system is this one, and the builder's folder one of the test's own.
cat >"$work/stand-ins.sh" <<EOF
freshDebian() {
    suite=\$1
    arch=amd64
    root=
}
inside() {
    PATH="$stubs:\$PATH" "\$@"
}
builder=$work/builder
EOF

# runCheck: the whole check, with the stand-ins in place of what it would run.
runCheck() {
    rm -rf "$work/builder" "$STUB_STATE"
    mkdir "$work/builder" "$STUB_STATE"
    echo "$summary" >"$STUB_STATE/tests-summary"
    echo "$autopkgtestStatus" >"$STUB_STATE/autopkgtest-status"
    if [[ $profileIgnored == yes ]]; then
        touch "$STUB_STATE/profile-ignored"
    fi
    if [[ -n $faultFile ]]; then
        echo "$faultContent" >"$STUB_STATE/$faultFile"
    fi
    # shellcheck disable=SC2016 # expanded by the shell that runs the check
    JOBS=1 bash -c 'source "$0"; source "$1"; main sid' "$check" "$work/stand-ins.sh"
}

passed='100% tests passed, 0 tests failed out of 57'
failed='98% tests passed, 1 tests failed out of 57'
# The summary of the tests of the build with them | autopkgtest's status | whether
# build-dep brings GoogleTest under the nocheck profile too | the verdict.
cases=(
    "$passed|0|no|pass"
    "$failed|0|no|fail"
    "$passed|4|no|fail"
    "$passed|0|yes|fail"
)
faultFile=
for case in "${cases[@]}"; do
    IFS='|' read -r summary autopkgtestStatus profileIgnored verdict <<<"$case"
    what="tests '$summary', autopkgtest status $autopkgtestStatus"
    expectVerdict "$verdict" "$what, GoogleTest under nocheck: $profileIgnored" runCheck
done

# The faults of a package whose builds and tests pass: the file of the stand-ins' state
# that switches it on | what the file holds | what the check must fail saying.
faults=(
    "packaged-version|0.0.1|packaging/debian/changelog packages version 0.0.1"
    "lintian-tags|E: tileslide: an-error|lintian reports an error or a warning"
    "lintian-tags|W: tileslide: a-warning|lintian reports an error or a warning"
    "upstream-copyright||cmake --install puts upstream's packaging files in the package"
)
summary=$passed autopkgtestStatus=0 profileIgnored=no
for fault in "${faults[@]}"; do
    IFS='|' read -r faultFile faultContent reason <<<"$fault"
    what="a package with $faultFile${faultContent:+ \"$faultContent\"}"
    status=0
    output=$(runCheck 2>&1) || status=$?
    if ((status == 0)); then
        fail "$what: judged to pass, with this said:"$'\n'"$output"
    elif ! grep -qF "$reason" <<<"$output"; then
        fail "$what: failed, but not saying \"$reason\":"$'\n'"$(tail -n 5 <<<"$output")"
    fi
done
faultFile=

# What the check asked of Debian's tools, on the case that passes.
summary=$passed autopkgtestStatus=0 profileIgnored=no
runCheck >/dev/null 2>&1 || fail "the check failed where it must pass"
first=$(grep -m 1 '^apt-get build-dep' "$STUB_STATE/apt-get.log") || true
[[ " $first " == *" -P nocheck "* ]] ||
    fail "the first Build-Depends were not installed with the nocheck profile: $first"
[[ $(grep -c '^apt-get build-dep' "$STUB_STATE/apt-get.log") -eq 3 ]] ||
    fail "not one apt-get build-dep per build: $(cat "$STUB_STATE/apt-get.log")"
ran=$(cat "$STUB_STATE/autopkgtest.log" 2>/dev/null) || true
[[ $ran == "autopkgtest "*"/tests-on/tileslide_"*"_amd64.deb "*"/tests-on/tileslide-"*" -- null" ]] ||
    fail "autopkgtest did not run once on the package built with the tests: ${ran:-not run}"

endChecks "the distribution build check: $((${#cases[@]} + ${#faults[@]})) runs judged as expected, its tools well asked"
