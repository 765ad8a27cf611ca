# shellcheck shell=bash
# The judgements of the package checks, check-package.sh and check-distribution-build.sh,
# one function each, so that a test can feed each one what it must reject; sourced, not
# run. Each says why it fails and returns 1.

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

# noDevelopmentPackages PACKAGES: none of the packages, one a line, that installing the game
# pulled in is a development package or a compiler, which a player never needs. A
# compiler's runtime, such as gcc-14-base or libgcc-s1, is no compiler.
noDevelopmentPackages() {
    local unwanted
    unwanted=$(grep -E -- '-dev$|^build-essential$|^(gcc|g\+\+|cpp|clang)(-[0-9.]+)?(-[a-z0-9_-]+-linux-gnu[a-z0-9]*)?$' \
        <<<"$1") || true
    [[ -z $unwanted ]] || {
        echo "these development packages came with the game: $(xargs <<<"$unwanted")" >&2
        return 1
    }
}

# executableByAll FILE: FILE is a regular file that every user may run.
executableByAll() {
    [[ -f $1 && -n $(find -L "$1" -prune -perm -0111) ]]
}

# startsThroughLauncher ROOT: the system or unpacked package at ROOT holds the program and
# the launcher in /usr/games, both executable by every user, and a menu entry whose command
# is the launcher: the game started from the menu without it would have no terminal to
# print its boards in.
startsThroughLauncher() {
    local root=$1 games=$1/usr/games entry=$1/usr/share/applications/tileslide.desktop exec
    executableByAll "$games/tileslide" || {
        echo "$root holds no program /usr/games/tileslide that every user may run" >&2
        return 1
    }
    executableByAll "$games/tileslide-xterm" || {
        echo "$root holds no launcher /usr/games/tileslide-xterm that every user may run" >&2
        return 1
    }
    # The entry's own command, not one of its actions'.
    exec=$(awk '/^\[/ { main = $0 == "[Desktop Entry]" } main && /^Exec=/ { print; exit }' \
        "$entry" 2>/dev/null) || true
    [[ -n $exec ]] || {
        echo "$root holds no menu entry tileslide.desktop with an Exec line" >&2
        return 1
    }
    # The Desktop Entry spec allows the command in double quotes.
    [[ $exec =~ ^Exec=(/usr/games/tileslide-xterm|\"/usr/games/tileslide-xterm\")( |$) ]] || {
        echo "the menu entry's $exec does not start /usr/games/tileslide-xterm" >&2
        return 1
    }
}

# nothingLeftBehind ROOT FILES OWNER...: of the paths in the file FILES, one a line, that a
# purged package held, none is left at ROOT, be it a file, a folder or a link, even one
# that leads nowhere; except what another package holds too, such as /usr/games, which
# `OWNER... PATH` succeeds for.
nothingLeftBehind() {
    local root=$1 files=$2 path left=()
    shift 2
    while IFS= read -r path; do
        if [[ -e $root$path || -L $root$path ]] && ! "$@" "$path" >/dev/null 2>&1; then
            left+=("$path")
        fi
    done <"$files"
    ((${#left[@]} == 0)) || {
        echo "purging left these behind: ${left[*]}" >&2
        return 1
    }
}

# noUpstreamPackagingFiles TREE: an install into TREE put no copyright or changelog into a
# documentation folder, where a distribution's package has its own.
noUpstreamPackagingFiles() {
    local found
    found=$(find "$1" -path '*/share/doc/*' \( -name copyright -o -name 'changelog*' \) \
        -printf '%P\n' | xargs)
    [[ -z $found ]] || {
        echo "the install puts upstream's packaging files beside the distribution's: $found" >&2
        return 1
    }
}

# testsRan EXPECTED LOG: the log of a distribution's package build shows its tests run as
# EXPECTED: all (at least one test ran, and all passed), none (ctest ran and found no
# test, as a build configured without them does) or never (ctest did not run, as under
# nocheck). It also prints what the configure left out and how the tests were run.
testsRan() {
    local expected=$1 log=$2 summary
    sed -n '/^CMake Warning/,/^\(--\|Call Stack\)/p' "$log"
    grep -A 1 '^\s*dh_auto_test' "$log" || true
    sed -n '/^The following tests did not run:/,/^$/p' "$log"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$|^No tests were found' \
        "$log" | tail -n 1) || true
    case $expected in
    all) [[ $summary =~ ^100%\ tests\ passed,\ 0\ tests\ failed\ out\ of\ [1-9][0-9]*$ ]] ;;
    none) [[ $summary == "No tests were found"* ]] ;;
    never) [[ -z $summary ]] ;;
    *) false ;;
    esac || {
        echo "the build's tests did not run as expected ($expected): ${summary:-ctest did not run}" >&2
        return 1
    }
    echo "the build's tests: ${summary:-ctest did not run}"
}
