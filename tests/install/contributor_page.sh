#!/usr/bin/env bash
# Checks the contributor's page against the build: its Targets section names every target
# that `make help` lists and no other, and its table of the tests gives every label that
# CTest's tests have and no other. A label that no test of this build has is a fault only
# where every test must be built (TILESLIDE_REQUIRE_ALL_TESTS=ON): elsewhere a missing tool
# leaves out that kind of test.
#
#   contributor_page.sh HACKING.md MAKEFILE-FOLDER CTEST BUILD-FOLDER
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"
(($# == 4)) || usage "HACKING.md MAKEFILE-FOLDER CTEST BUILD-FOLDER"
page=$1
makefileFolder=$2
ctest=$3
build=$4

# sameLists WHAT EXPECTED-FROM EXPECTED FOUND-IN FOUND: one failure for each line of
# EXPECTED that FOUND lacks, and for each line of FOUND that EXPECTED lacks.
sameLists() {
    local what=$1 expectedFrom=$2 expected=$3 foundIn=$4 found=$5 line
    while IFS= read -r line; do
        [[ -z $line ]] || fail "$foundIn does not give the $what $line, which $expectedFrom has"
    done < <(comm -23 <(sort -u <<<"$expected") <(sort -u <<<"$found"))
    while IFS= read -r line; do
        [[ -z $line ]] || fail "$foundIn gives the $what $line, which $expectedFrom has not"
    done < <(comm -13 <(sort -u <<<"$expected") <(sort -u <<<"$found"))
}

# The lines of the page's section titled TITLE, up to the next title of its level or above.
section() {
    awk -v title="$1" '
        /^#+ / { if (inside && length($1) <= level) exit }
        $0 == title { inside = 1; level = length($1); next }
        inside' "$page"
}

# --- Targets ---

# make help gives one target a line, `make TARGET` (or `make` alone) and then its
# description after two spaces or more.
help=$(plainMake -s -C "$makefileFolder" help) || fail "make help failed"
helpTargets=$(sed -n -E 's/^(make( [a-z][a-z-]*)?)( {2,}.*)?$/\1/p' <<<"$help")
[[ -n $helpTargets ]] || fail "make help lists no target: $help"
# The section's own text up to its first subsection: the targets shown as commands in its
# listing, and those it names as `make TARGET` in its sentences. The filter reads to the
# end, so that the section's writer never meets a closed pipe, which pipefail would fail.
targets=$(section "## Targets" | awk '/^#/ { below = 1 } !below')
pageTargets=$({
    sed -n -E 's/^    (make( [a-z][a-z-]*)?)( +#.*)?$/\1/p' <<<"$targets"
    # shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
    grep -v '^    ' <<<"$targets" | grep -oE '`make( [a-z][a-z-]*)?`' | tr -d '`' || true
})
sameLists target "make help" "$helpTargets" "$page's Targets section" "$pageTargets"

# --- Labels ---

ctestLabels=$("$ctest" --test-dir "$build" --print-labels 2>&1 | sed -n 's/^  \([^ ].*\)$/\1/p') ||
    fail "ctest cannot list the labels in $build"
[[ -n $ctestLabels ]] || fail "ctest lists no label in $build"
# shellcheck disable=SC2016 # Markdown's backquotes, not the shell's
pageLabels=$(section "## Tests" | sed -n 's/^| `\([^`]*\)` |.*/\1/p')
[[ -n $pageLabels ]] || fail "$page's Tests section has no table of labels"
sameLists label "CTest" "$ctestLabels" "$page's table of the tests" \
    "$(grep -xF -f <(echo "$ctestLabels") <<<"$pageLabels" || true)"
for label in $(comm -13 <(sort -u <<<"$ctestLabels") <(sort -u <<<"$pageLabels")); do
    skipOrFailWithout "no test of this build has the label $label, which $page gives"
done

endChecks "the contributor's page: every target and label as the build has them"
