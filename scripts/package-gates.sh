# The judgements of the package check, one function each, so that a test can feed each one
# what it must reject; sourced, not run. Each says why it fails and returns 1.

# lintianPasses PACKAGE: lintian finds no error and no warning in the package.
lintianPasses() {
    lintian --fail-on error,warning "$1" || {
        echo "lintian found errors or warnings in $1" >&2
        return 1
    }
}

# hardeningPasses PROGRAM: hardening-check finds the program built as Debian builds its own,
# and prints its report. Stack clash protection shows only in functions with large frames,
# which the game has none of, so hardening-check reports it as unknown; control-flow
# protection is not in every release's flags.
hardeningPasses() {
    local report protection missing=()
    # It fails whenever anything it knows of is missing, wanted or not.
    report=$(hardening-check "$1" 2>&1) || true
    echo "$report"
    for protection in "Position Independent Executable" "Stack protected" \
        "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
        grep -q "^ $protection: yes" <<<"$report" || missing+=("$protection")
    done
    ((${#missing[@]} == 0)) || {
        local IFS=,
        echo "$1 lacks: ${missing[*]}" >&2
        return 1
    }
}

# gamesPlayed GAMES STATUS OUTPUT: a run of the desktop tests that ended with STATUS and
# printed OUTPUT passed and played GAMES whole games, none skipped. A filter that matches
# nothing passes too, with no game played.
gamesPlayed() {
    local games=$1 status=$2 output=$3
    ((status == 0)) || {
        echo "the game's tests failed with status $status" >&2
        return 1
    }
    grep -qF "[  PASSED  ] $games test$( ((games == 1)) || echo s)." <<<"$output" || {
        echo "the game's tests did not play $games whole games" >&2
        return 1
    }
    if grep -q '^\[  SKIPPED \]' <<<"$output"; then
        echo "the game's tests skipped a game" >&2
        return 1
    fi
}
