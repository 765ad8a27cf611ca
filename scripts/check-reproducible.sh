#!/usr/bin/env bash
# Checks that the Debian package is reproducible: builds it a second time with `make package`
# from a fresh clone of the committed HEAD at another path, with another umask and time
# zone, and compares the bytes with PACKAGE's, which must have been built from the same
# commit into the same build folder.
#
#   scripts/check-reproducible.sh BUILD_DIR/tileslide_VERSION_amd64.deb
set -euo pipefail

die() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

[[ $# -eq 1 && -f $1 ]] || {
    echo "usage: $0 BUILD_DIR/tileslide_VERSION_amd64.deb" >&2
    exit 2
}
package=$(realpath "$1")
project=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
buildDir=$(realpath --relative-to="$project" "$(dirname "$package")")

if [[ -n $(git -C "$project" status --porcelain --untracked-files=no) ]]; then
    # A clone of HEAD would be other source than the package's.
    message="the work tree has uncommitted changes: commit them to compare the package"
    [[ -z ${CI:-} ]] || die "$message"
    echo "$(basename "$0"): skipped: $message"
    exit 0
fi

elsewhere=$(mktemp -d "${TMPDIR:-/tmp}/tileslide-elsewhere.XXXXXX")
trap 'rm -rf "$elsewhere"' EXIT
git clone --quiet "$project" "$elsewhere/another/tileslide"
echo "== make package again in $elsewhere/another/tileslide"
(
    cd "$elsewhere/another/tileslide"
    umask 077
    TZ=Pacific/Kiritimati make --no-print-directory package BUILD_DIR="$buildDir" \
        >"$elsewhere/build.log" 2>&1
) || {
    tail -n 30 "$elsewhere/build.log" >&2
    die "the second build failed"
}
again=$elsewhere/another/tileslide/$buildDir/$(basename "$package")
[[ -f $again ]] || die "the second build made no $(basename "$package")"

if ! cmp "$package" "$again"; then
    diff <(dpkg-deb --contents "$package") <(dpkg-deb --contents "$again") >&2 || true
    die "two builds of one commit gave different packages"
fi
echo "== the same bytes from both builds: $(sha256sum "$package" | cut -d ' ' -f 1)"
