#!/usr/bin/env bash
# Checks make dist on a checkout of its own, made of the project's files:
# - the tarball is named after CMakeLists.txt's version, and its files are all under one
#   folder of that name, without .git, owned by 0, stamped with the commit's time, in
#   sorted order, with the work tree's files unchanged;
# - another clone at another path, under another umask and time zone, gives the same bytes,
#   and so does make dist in the tarball unpacked inside another git repository, where CI's
#   logs have been left;
# - with an uncommitted change, the tarball has it and make dist says so; with tracked files
#   deleted in the work tree, it leaves them out and says so too.
#
#   make_dist.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"
(($# == 1)) || usage "SOURCE_DIR"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The makes see nothing of the make that runs this test, and the tarball's time is the
# commit's, not one the caller gives.
unset "${makeSettings[@]}" SOURCE_DATE_EPOCH

# shellcheck source=SCRIPTDIR/../../scripts/lib/common.sh
source "$source/scripts/lib/common.sh"

gitIn() {
    git -C "$1" -c user.name=Test -c user.email=test@example.org "${@:2}"
}

# make dist in the tree, with the build folder given; prints what it said.
distIn() {
    plainMake -C "$1" dist BUILD_DIR="$2" 2>&1
}

checkout="$work/a checkout"
copySourceTree "$source" "$checkout"
gitIn "$checkout" init --quiet
gitIn "$checkout" add --all
gitIn "$checkout" commit --quiet -m "the project"
version=$(sed -n 's/^project(tileslide VERSION \([^ )]*\).*/\1/p' "$source/CMakeLists.txt")
name=tileslide-$version
distIn "$checkout" "$work/first build" >/dev/null || fail "make dist failed in a checkout"
tarball="$work/first build/$name.tar.gz"
[[ -f $tarball ]] || fail "make dist wrote no $name.tar.gz"

# Each entry as "NAME OWNER/GROUP TIME", the time in UTC, in the tarball's order.
entries=$(TZ=UTC tar -tvzf "$tarball" --full-time --numeric-owner | awk '{ print $6, $2, $4 "T" $5 }')
names=$(cut -d ' ' -f 1 <<<"$entries")
commitTime=$(TZ=UTC date -d "@$(gitIn "$checkout" log -1 --format=%ct)" +%FT%T)
# Entry | what is wrong with it, one line each.
wrong=$(awk -v name="$name/" -v time="$commitTime" '
    index($1, name) != 1 { print $1 " | outside " name }
    $1 ~ /\/\.git\// { print $1 " | in a .git" }
    $2 != "0/0" { print $1 " | owned by " $2 }
    $3 != time { print $1 " | stamped " $3 ", not " time }' <<<"$entries")
[[ -z $wrong ]] || fail "entries of the tarball:"$'\n'"$(head -n 5 <<<"$wrong")"
[[ $names == "$(LC_ALL=C sort <<<"$names")" ]] || fail "the tarball's names are not in sorted order"
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$tarball"
diff -r --exclude=.git --exclude=.source-date-epoch --exclude=.tileslide-source-files "$checkout" \
    "$work/unpacked/$name" >/dev/null ||
    fail "the tarball's files are not the checkout's"

# Another clone elsewhere, under a strict umask and another time zone; then the tarball
# unpacked inside another git repository, where make dist packs the tree without git.
gitIn "$work" clone --quiet "$checkout" "$work/elsewhere/another clone"
(umask 077 && TZ=Pacific/Kiritimati distIn "$work/elsewhere/another clone" build) >/dev/null ||
    fail "make dist failed in another clone"
cmp -s "$tarball" "$work/elsewhere/another clone/build/$name.tar.gz" ||
    fail "another clone, umask and time zone gave another tarball"
outer="$work/another repository"
mkdir -p "$outer"
gitIn "$outer" init --quiet
tar -C "$outer" -xzf "$tarball"
mkdir "$outer/$name/build-ci"
realpath -- "$outer/$name" >"$outer/$name/build-ci/.tileslide-build-folder"
echo "the host check passed" >"$outer/$name/build-ci/host.log"
distIn "$outer/$name" build >/dev/null || fail "make dist failed in the unpacked tarball"
cmp -s "$tarball" "$outer/$name/build/$name.tar.gz" ||
    fail "make dist in the tarball unpacked inside another repository gave another tarball"

echo "an uncommitted change" >>"$checkout/README.md"
said=$(distIn "$checkout" "$work/first build") || fail "make dist failed with an uncommitted change"
grep -q "uncommitted changes" <<<"$said" || fail "make dist did not say the tree had uncommitted changes: $said"
tar -xOzf "$tarball" "$name/README.md" | grep -qx "an uncommitted change" ||
    fail "the tarball does not hold the uncommitted change"

# Tracked files deleted in the work tree, one alone and one with its folder, are packed as
# they stand there: left out.
rm -- "$checkout/LICENSE"
rm -r -- "$checkout/bench"
said=$(distIn "$checkout" "$work/first build") ||
    fail "make dist failed with tracked files deleted in the work tree: $said"
grep -q "uncommitted changes" <<<"$said" || fail "make dist did not say the tree had uncommitted changes: $said"
packed=$(tar -tzf "$tarball")
deleted=$(grep -E "^$name/(LICENSE\$|bench/)" <<<"$packed") || true
[[ -z $deleted ]] || fail "the tarball holds files deleted in the work tree: $(xargs <<<"$deleted")"
grep -qx "$name/README.md" <<<"$packed" || fail "the tarball lost the files still there"

endChecks "make dist: one reproducible tarball, from a checkout or from itself"
