#!/usr/bin/env bash
# Feeds the release tarball check tarballs of a small project of its own, packed by the
# project's make dist as the game's is: one that passes, and ones whose make check fails,
# whose build writes into its source, whose install installs nothing, whose uninstall
# leaves a file, whose make dist gives other bytes, or whose files are not all in one
# folder named as the tarball.
#
#   distcheck.sh DISTCHECK MAKE-DIST
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"
(($# == 2)) || usage "DISTCHECK MAKE-DIST"
distcheck=$1
makeDist=$2

work=$(mktemp -d)
trap 'chmod -R u+w -- "$work"; rm -rf -- "$work"' EXIT

# The small project: a data file that make install installs and make uninstall removes, and
# a make check that builds into BUILD_DIR. Each fault is switched on by a file of its name:
# writes-into-source makes a scratch file in the source and removes it, which leaves the
# files as they were but not the folder; packs-differently stamps each tarball with the
# nanoseconds of the time it is packed.
writeProject() {
    local project=$1
    mkdir -p "$project/scripts/lib"
    cp -- "$makeDist" "$project/scripts/"
    cp -- "$(dirname "$makeDist")/lib/common.sh" "$project/scripts/lib/"
    echo "some data" >"$project/data"
    cat >"$project/Makefile" <<'MAKEFILE'
BUILD_DIR ?= build
installed = $(DESTDIR)$(PREFIX)/share/tiny
check:
	mkdir -p "$(BUILD_DIR)" && cp data "$(BUILD_DIR)/checked"
	if [ -f check-fails ]; then exit 1; fi
	if [ -f writes-into-source ]; then date >scratch-file && rm scratch-file; fi
install:
	if [ ! -f installs-nothing ]; then mkdir -p "$(installed)" && cp data "$(installed)/data" && cp data "$(installed)/more"; fi
uninstall:
	rm -f "$(installed)/data"
	if [ ! -f leaves-a-file ]; then rm -f "$(installed)/more"; fi
dist:
	mkdir -p "$(BUILD_DIR)" && touch "$(BUILD_DIR)/.lock"
	SOURCE_DATE_EPOCH=$$(if [ -f packs-differently ]; then date +%N; else cat .source-date-epoch 2>/dev/null || echo 0; fi) \
		scripts/make-dist.sh "$(BUILD_DIR)/tiny-1.0.tar.gz"
MAKEFILE
}

# The tarball of the small project with the fault, or with none when the fault is "none".
tarballWith() {
    local fault=$1 project="$work/project with $1"
    writeProject "$project"
    [[ $fault == none ]] || touch "$project/$fault"
    plainMake -C "$project" dist BUILD_DIR="$work/build of $fault" >/dev/null
    echo "$work/build of $fault/tiny-1.0.tar.gz"
}

# expectJudgement REASON WHAT TARBALL: the check, run as make distcheck runs it but without
# the variables of the make that runs this test, fails on TARBALL and gives REASON as its
# last line; or, with no REASON, passes.
expectJudgement() {
    local reason=$1 what=$2 status=0 output
    output=$(env "${withoutMakeSettings[@]}" "$distcheck" "$3" 2>&1) || status=$?
    if [[ -z $reason ]]; then
        ((status == 0)) || fail "$what: judged to fail, not to pass, with this said:"$'\n'"$output"
    elif ((status == 0)); then
        fail "$what: judged to pass, not to fail because $reason, with this said:"$'\n'"$output"
    elif ! grep -qF "distcheck.sh: $reason" <<<"$output"; then
        fail "$what: failed, but not saying \"$reason\":"$'\n'"$(tail -n 5 <<<"$output")"
    fi
}

# Root writes into the read-only source despite its modes, which the check finds after the
# build; any other user's build fails at the write.
if (($(id -u) == 0)); then
    wroteIntoSource="the build wrote into the unpacked source"
else
    wroteIntoSource="make check failed"
fi
# The fault | what the check must fail saying, nothing for a pass.
cases=(
    "none|"
    "check-fails|make check failed"
    "writes-into-source|$wroteIntoSource"
    "installs-nothing|make install installed no file"
    "leaves-a-file|make uninstall left files"
    "packs-differently|make dist in the unpacked tarball gave other bytes"
)
for case in "${cases[@]}"; do
    IFS='|' read -r fault reason <<<"$case"
    expectJudgement "$reason" "a tarball with the fault $fault" "$(tarballWith "$fault")"
done

# Tarballs laid out otherwise: a file beside the folder, and a folder of another name.
good=$(tarballWith none)
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$good"
touch "$work/unpacked/stray"
mkdir "$work/with a stray file"
tar -C "$work/unpacked" -czf "$work/with a stray file/tiny-1.0.tar.gz" tiny-1.0 stray
expectJudgement "the tarball holds files outside the folder tiny-1.0/" \
    "a tarball with a file outside its folder" "$work/with a stray file/tiny-1.0.tar.gz"
mkdir "$work/renamed"
cp -- "$good" "$work/renamed/tiny-2.0.tar.gz"
expectJudgement "the tarball holds files outside the folder tiny-2.0/" \
    "a tarball whose folder is not named as the tarball" "$work/renamed/tiny-2.0.tar.gz"

endChecks "the release tarball check: every tarball judged as expected"
