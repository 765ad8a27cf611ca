#!/usr/bin/env bash
# Checks a release tarball as GNU's distcheck does. In a scratch folder it unpacks the
# tarball, which must hold one folder named as the tarball, at a path that holds a space,
# makes that source read-only, and there runs, with every build folder outside it:
# - make check, the whole of make test;
# - make install into a scratch DESTDIR, which must install files, then make uninstall with
#   the same DESTDIR and PREFIX, which must leave no file there;
# - make dist, which must give the same bytes as the tarball.
# It fails, too, if any of these wrote into the unpacked source: root writes into it despite
# its modes, so the source's names, sizes, modes and time stamps are compared before and after.
#
#   scripts/distcheck.sh NAME.tar.gz
#
# The makes it runs see the variables given to the make that runs it, such as NO_SETUP,
# JOBS and REQUIRE_ALL_TESTS.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

[[ $# -eq 1 && $1 == *.tar.gz && -f $1 ]] || usage "NAME.tar.gz"
name=$(basename "$1" .tar.gz)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tileslide-distcheck.XXXXXX")
trap 'chmod -R u+w -- "$scratch"; rm -rf -- "$scratch"' EXIT
# A copy, so that a make dist beside the check cannot change the tarball it compares with.
tarball=$scratch/$name.tar.gz
cp -- "$1" "$tarball"
unpacked="$scratch/unpacked source"
source=$unpacked/$name
build=$scratch/build
destdir="$scratch/dest dir"
prefix=/usr/local

# The folders the source's make builds in; it writes nowhere else.
inSource() {
    make --no-print-directory -C "$source" BUILD_DIR="$build" SANITIZE_DIR="$build-sanitize" \
        CLANG_DIR="$build-clang" CI_LOGS_DIR="$build-ci" CI_PACKAGE_DIR="$build-package-check" \
        "$@"
}

# Every name, kind, mode, size and time stamp under the source.
sourceState() {
    find "$source" -printf '%y %m %s %T@ %P\n' | LC_ALL=C sort
}

echo "== unpack $1 in $unpacked"
mkdir -p "$unpacked"
stray=$(tar -tzf "$tarball" | grep -v -e "^$name/" -e "^$name\$" || true)
[[ -z $stray ]] || die "the tarball holds files outside the folder $name/: $(head -n 3 <<<"$stray")"
tar -C "$unpacked" -xzf "$tarball"
[[ -d $source ]] || die "the tarball holds no folder $name/"
chmod -R a-w -- "$source"
sourceState >"$scratch/source before"

echo "== make check in $source"
inSource check || die "make check failed in the unpacked tarball"

echo "== make install and make uninstall with DESTDIR=$destdir PREFIX=$prefix"
inSource install DESTDIR="$destdir" PREFIX="$prefix" || die "make install failed"
[[ -n $(find "$destdir" ! -type d -print -quit 2>/dev/null) ]] ||
    die "make install installed no file under $destdir"
inSource uninstall DESTDIR="$destdir" PREFIX="$prefix" || die "make uninstall failed"
# An uninstall may remove the folders as well, DESTDIR among them.
left=$(if [[ -e $destdir ]]; then find "$destdir" ! -type d; fi)
[[ -z $left ]] || die "make uninstall left files under $destdir:"$'\n'"$left"

# Before make dist, which would pack what the build wrote there.
expectTheSourceUntouched() {
    local changes
    changes=$(diff -- "$scratch/source before" <(sourceState) || true)
    [[ -z $changes ]] || die "the build wrote into the unpacked source:"$'\n'"$changes"
}
expectTheSourceUntouched

echo "== make dist again in $source"
inSource dist || die "make dist failed in the unpacked tarball"
if ! cmp -- "$tarball" "$build/$name.tar.gz"; then
    diff <(tar -tvzf "$tarball") <(tar -tvzf "$build/$name.tar.gz") >&2 || true
    die "make dist in the unpacked tarball gave other bytes than the tarball"
fi
expectTheSourceUntouched
echo "== $name.tar.gz: built, tested, installed, uninstalled and packed again, and its source left as it was"
