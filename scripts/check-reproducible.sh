#!/usr/bin/env bash
# Checks that the Debian package is reproducible: builds it a second time with `make package`
# from a fresh copy of the source at another path, with another umask and time zone, and
# compares the bytes with PACKAGE's, which must have been built from the same source. From
# a checkout, the copy is a clone of the committed HEAD; from any other tree, such as an
# unpacked release tarball (inside another checkout or not), it is a copy of the tree's
# files without its build folders, made without git. The second build goes into the copy,
# into a build folder of the same name as PACKAGE's when that is inside the source, or else
# into build-again.
#
#   scripts/check-reproducible.sh [--source SOURCE] BUILD_DIR/tileslide_VERSION_ARCH.deb
#   scripts/check-reproducible.sh --compare PACKAGE OTHER-PACKAGE
#
# SOURCE is the tree to copy (by default, the one this script is in). --compare only
# compares two packages, as the check compares its two builds.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

usageOfThis() {
    usage "[--source CHECKOUT] BUILD_DIR/tileslide_VERSION_ARCH.deb" \
        "--compare PACKAGE OTHER-PACKAGE"
}

# Two builds at one path could be one file, which is always the same as itself.
comparePackages() {
    [[ ! $1 -ef $2 ]] || die "$1 and $2 are one file: nothing to compare"
    if ! cmp "$1" "$2"; then
        diff <(dpkg-deb --contents "$1") <(dpkg-deb --contents "$2") >&2 || true
        die "two builds of one commit gave different packages"
    fi
    echo "== the same bytes from both builds: $(sha256sum <"$1" | cut -d ' ' -f 1)"
}

if [[ ${1:-} == --compare ]]; then
    [[ $# -eq 3 && -f $2 && -f $3 ]] || usageOfThis
    comparePackages "$2" "$3"
    exit 0
fi
project=$(dirname "$0")/..
if [[ ${1:-} == --source ]]; then
    [[ $# -ge 2 ]] || usageOfThis
    project=$2
    shift 2
fi
[[ $# -eq 1 && -f $1 ]] || usageOfThis
package=$(realpath "$1")
project=$(realpath "$project")

# The build folder that the first build used, when it is in the checkout; the one outside
# would be written by the second build too.
buildDir=$(realpath --relative-to="$project" "$(dirname "$package")")
if [[ $buildDir == .. || $buildDir == ../* || $buildDir == . ]]; then
    buildDir=build-again
fi

if isOwnCheckout "$project" &&
    [[ -n $(git -C "$project" status --porcelain --untracked-files=no) ]]; then
    # A clone of HEAD would be other source than the package's.
    message="the work tree has uncommitted changes: commit them to compare the package"
    [[ -z ${CI:-} ]] || die "$message"
    echo "$(basename "$0"): skipped: $message"
    exit 0
fi

elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/tileslide-elsewhere.XXXXXX")
trap 'rm -rf "$elsewhere"' EXIT
clone=$elsewhere/another/tileslide
if isOwnCheckout "$project"; then
    git clone --quiet "$project" "$clone"
else
    copySourceTree "$project" "$clone"
fi
echo "== make package again in $clone/$buildDir"
(
    cd "$clone"
    umask 077
    TZ=Pacific/Kiritimati make --no-print-directory package BUILD_DIR="$buildDir" \
        >"$elsewhere/build.log" 2>&1
) || {
    tail -n 30 "$elsewhere/build.log" >&2
    die "the second build failed"
}
again=$clone/$buildDir/$(basename "$package")
[[ -f $again ]] || die "the second build made no $(basename "$package")"
comparePackages "$package" "$again"
