#!/usr/bin/env bash
# Feeds the reproducibility check packages that differ and packages that do not: two small
# packages of its own, and whole runs on a small project whose build either gives the same
# bytes anywhere or writes the path of its checkout into the package, as a checkout, as an
# unpacked tarball's tree with no git, and as one inside another checkout; and one with
# uncommitted changes, which fail the check in CI and are skipped elsewhere.
#
#   reproducible.sh CHECK-REPRODUCIBLE
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/../lib/verdicts.sh"
source "$(dirname "$0")/../lib/plain-make.sh"
(($# == 1)) || usage "CHECK-REPRODUCIBLE"
check=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The small project is built as in a shell of its own: the build folder and the make flags
# of whatever runs this test, make test with its BUILD_DIR among them, are not its.
unset "${makeSettings[@]}"
# As in CI, where uncommitted changes fail the check instead of skipping it.
checkAsInCi() {
    CI=true "$check" "$@"
}

# The small project's package: one data file, with its checkout's path when the file
# leaks-its-path is there. It refuses a build folder outside its checkout, which a second
# build must never write to, and marks its build folder as the game's make does.
writeProject() {
    local project=$1
    mkdir -p "$project"
    git init --quiet "$project"
    echo "some data" >"$project/data"
    echo /build/ >"$project/.gitignore"
    printf '%s\n' 'BUILD_DIR ?= build' 'package:' $'\t./make-package.sh "$(BUILD_DIR)"' \
        >"$project/Makefile"
    cat >"$project/make-package.sh" <<'BUILD'
#!/bin/sh
set -eu
mkdir -p "$1"
touch "$1/.lock"
case "$(cd "$1" && pwd -P)/" in
"$(pwd -P)"/*) ;;
*) echo "a build folder outside the checkout: $1" >&2; exit 1 ;;
esac
tree=$1/tree
rm -rf "$tree"
mkdir -p "$tree/DEBIAN" "$tree/usr/share/gatetest"
printf '%s\n' 'Package: gatetest' 'Version: 1.0' 'Architecture: all' \
    'Maintainer: Test Person <test@example.org>' 'Description: small package' ' Data.' \
    >"$tree/DEBIAN/control"
cp data "$tree/usr/share/gatetest/data"
if [ -f leaks-its-path ]; then pwd >>"$tree/usr/share/gatetest/data"; fi
chmod -R u=rwX,go=rX "$tree"
find "$tree" -exec touch -h -d @0 {} +
SOURCE_DATE_EPOCH=0 dpkg-deb --root-owner-group --build "$tree" "$1/gatetest_1.0_all.deb" >/dev/null
BUILD
    chmod +x "$project/make-package.sh"
}

commitProject() {
    git -C "$1" add .
    git -C "$1" -c user.name=Test -c user.email=test@example.org commit --quiet -m "$2"
}

# Paths with spaces, as a checkout's and a build folder's may have.
project="$work/a project"
writeProject "$project"
commitProject "$project" "builds the same bytes anywhere"

# The comparison alone: the same bytes, one byte of a file changed, one time stamp changed,
# and one file given twice.
(cd "$project" && make --no-print-directory package) >/dev/null
first="$project/build/gatetest_1.0_all.deb"
cp "$first" "$work/copy of it.deb"
tree="$project/build/tree"
sed -i 's/some/Some/' "$tree/usr/share/gatetest/data"
touch -h -d @0 "$tree/usr/share/gatetest/data"
dpkg-deb --root-owner-group --build "$tree" "$work/one byte.deb" >/dev/null
sed -i 's/Some/some/' "$tree/usr/share/gatetest/data"
touch -d @1 "$tree/usr/share/gatetest/data"
dpkg-deb --root-owner-group --build "$tree" "$work/one time stamp.deb" >/dev/null

# What the package is compared with | that package | the verdict.
comparisons=(
    "its copy|$work/copy of it.deb|pass"
    "a package one byte apart|$work/one byte.deb|fail"
    "a package one time stamp apart|$work/one time stamp.deb|fail"
    "itself|$first|fail"
    "itself by another path|$project/build/../build/gatetest_1.0_all.deb|fail"
)
for comparison in "${comparisons[@]}"; do
    IFS='|' read -r what other expected <<<"$comparison"
    expectVerdict "$expected" "a package compared with $what" \
        checkAsInCi --compare "$first" "$other"
done

# Whole runs, with the first build in the checkout and outside it.
expectVerdict pass "a build that gives the same bytes anywhere" \
    checkAsInCi --source "$project" "$first"
outside="$work/build folder outside"
(cd "$project" && make --no-print-directory package BUILD_DIR="$outside/inside") >/dev/null 2>&1 &&
    fail "the small project built outside its checkout"
mkdir -p "$outside"
cp "$first" "$outside/"
expectVerdict pass "a package in a build folder outside the checkout" \
    checkAsInCi --source "$project" "$outside/gatetest_1.0_all.deb"

# Uncommitted changes: a clone of HEAD would build other source than the package's. In CI
# the check fails, where a skip would pass unseen; elsewhere it skips, and says so.
echo "changed data" >"$project/data"
expectVerdict fail "a work tree with uncommitted changes, in CI" \
    checkAsInCi --source "$project" "$first"
status=0
skipped=$(env -u CI "$check" --source "$project" "$first" 2>&1) || status=$?
if ((status != 0)) || ! grep -q '^check-reproducible.sh: skipped: ' <<<"$skipped"; then
    fail "a work tree with uncommitted changes, outside CI, ended with $status and did" \
        "not say it skipped: $skipped"
fi
git -C "$project" checkout --quiet data

# The project's files without git, as a release tarball unpacks them, on their own and
# inside another checkout, which has no package to build: the copy is made without git.
# treeOf FOLDER: the project's files copied into FOLDER, built there; prints the package.
treeOf() {
    mkdir -p "$1"
    git -C "$project" archive HEAD | tar -C "$1" -x
    (cd "$1" && make --no-print-directory package) >/dev/null
    echo "$1/build/gatetest_1.0_all.deb"
}
outer="$work/another checkout"
mkdir -p "$outer"
git init --quiet "$outer"
echo "not the project" >"$outer/README"
commitProject "$outer" "a checkout of something else"
for tree in "$work/an unpacked tarball" "$outer/an unpacked tarball"; do
    expectVerdict pass "the project's files in $tree, outside a checkout of their own" \
        checkAsInCi --source "$tree" "$(treeOf "$tree")"
done

touch "$project/leaks-its-path"
commitProject "$project" "writes the path of its checkout into the package"
(cd "$project" && make --no-print-directory package) >/dev/null
expectVerdict fail "a build that writes its checkout's path into the package" \
    checkAsInCi --source "$project" "$first"
tree="$work/an unpacked tarball that leaks its path"
expectVerdict fail "a build that writes the path of its tree, outside a checkout, into the package" \
    checkAsInCi --source "$tree" "$(treeOf "$tree")"

endChecks "the reproducibility check: every package judged as expected"
