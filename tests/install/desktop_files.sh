#!/usr/bin/env bash
# Checks the files that put the game on a desktop, as `cmake --install` installs them, and
# reads them as a desktop does:
# - the Exec value written for a launcher whose path holds the Desktop Entry spec's reserved
#   characters reads back, by the spec's rules and through gio, as that path;
# - installed under prefixes with such characters, the menu entry passes
#   desktop-file-validate without a word, starts the installed launcher (gio runs it), and
#   has what the validator lets through: no terminal, an installed icon, a main category, a
#   single main window, the launcher's window class; and it is mode 0644 whatever the mode
#   of its template and the umask of the install;
# - the AppStream metadata passes `appstreamcli validate --pedantic`, and names an installed
#   entry and installed programs, the project's version as its newest release, a content
#   rating and a short summary;
# - an install under DESTDIR writes every file there and nothing outside it, and names the
#   launcher of the prefix, not of DESTDIR (/usr/games/tileslide-xterm for Debian's layout).
#
#   desktop_files.sh CMAKE BUILD_DIR BINDIR DATADIR VERSION
#
# BINDIR and DATADIR are the build's install folders (TILESLIDE_INSTALL_BINDIR and
# CMAKE_INSTALL_DATADIR), VERSION the project's version.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 5)) || usage "CMAKE BUILD_DIR BINDIR DATADIR VERSION"
cmake=$1
build=$2
bindir=$3
datadir=$4
version=$5
for dir in "$bindir" "$datadir"; do
    if [[ $dir == /* ]]; then
        echo "skipped: the install folder $dir is absolute, and this test installs only into"
        echo "prefixes of its own"
        exit 77
    fi
done
# Character counts and the validators' messages as in any UTF-8 session.
export LC_ALL=C.UTF-8
# Its installs go into prefixes of its own, under a DESTDIR only where it gives one: cmake
# --install would put the caller's before every one.
unset DESTDIR
desktopEntryScript=$(cd "$(dirname "$0")/../../cmake" && pwd)/DesktopEntry.cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- Reading a desktop entry as the Desktop Entry spec reads it ---

# Sets `value` to the value of KEY in the [Desktop Entry] group of ENTRY, as written there;
# fails when the key is not there.
entryValue() {
    local entry=$1 key=$2 line group=
    while IFS= read -r line; do
        if [[ $line == '['*']' ]]; then
            group=$line
        elif [[ $group == '[Desktop Entry]' && $line =~ ^$key\ *=\ *(.*)$ ]]; then
            value=${BASH_REMATCH[1]}
            return 0
        fi
    done <"$entry"
    return 1
}

# Sets `unescaped` to VALUE with the escapes of a desktop-file string undone; fails on a
# backslash that starts none.
unescapeString() {
    local value=$1 i char
    unescaped=
    for ((i = 0; i < ${#value}; i++)); do
        char=${value:i:1}
        if [[ $char == "\\" ]]; then
            i=$((i + 1))
            case ${value:i:1} in
                s) char=' ' ;;
                n) char=$'\n' ;;
                t) char=$'\t' ;;
                r) char=$'\r' ;;
                "\\") char="\\" ;;
                *) return 1 ;;
            esac
        fi
        unescaped+=$char
    done
}

# Sets `arguments` to the words of an Exec value whose string escapes are undone. A word is
# quoted whole or not at all; within the quotes only ", `, $ and \ are escaped, with a
# backslash; outside them no reserved character may stand. Fails, saying why in `why`, on
# anything else, and on a field code other than %%, which this entry must not have.
splitExec() {
    local value=$1 i char word='' inWord=0 quoted=0
    arguments=()
    for ((i = 0; i < ${#value}; i++)); do
        char=${value:i:1}
        if ((quoted)); then
            case $char in
                '"')
                    quoted=0
                    [[ -z ${value:i+1:1} || ${value:i+1:1} == ' ' ]] ||
                        { why="a quoted argument goes on after its closing quote"; return 1; }
                    ;;
                "\\")
                    i=$((i + 1))
                    char=${value:i:1}
                    [[ -n $char && "\"\`\$\\" == *"$char"* ]] ||
                        { why="a backslash in quotes escapes '$char'"; return 1; }
                    word+=$char
                    ;;
                *) word+=$char ;;
            esac
        elif [[ $char == ' ' ]]; then
            if ((inWord)); then
                arguments+=("$word")
                word=
                inWord=0
            fi
        elif [[ $char == '"' ]] && ((!inWord)); then
            quoted=1
            inWord=1
        elif [[ $' \t\n"\'\\><~|&;$*?#()`' == *"$char"* ]]; then
            why="the reserved character '$char' stands outside quotes"
            return 1
        else
            word+=$char
            inWord=1
        fi
    done
    ((!quoted)) || { why="a quote is not closed"; return 1; }
    if ((inWord)); then
        arguments+=("$word")
    fi
    for i in "${!arguments[@]}"; do
        word=${arguments[i]//"%%"/}
        [[ $word != *%* ]] || { why="'${arguments[i]}' holds a field code"; return 1; }
        arguments[i]=${arguments[i]//"%%"/%}
    done
}

# Checks that the Exec value of ENTRY, read by the spec's rules, is PROGRAM alone.
execRunsOnly() {
    local entry=$1 program=$2 why
    entryValue "$entry" Exec || { fail "$entry has no Exec key"; return 0; }
    unescapeString "$value" || { fail "Exec=$value has an escape that strings do not have"; return 0; }
    splitExec "$unescaped" || { fail "Exec=$value does not read back: $why"; return 0; }
    if [[ ${#arguments[@]} != 1 || ${arguments[0]} != "$program" ]]; then
        fail "Exec=$value reads back as $(printf '[%s] ' "${arguments[@]}")instead of [$program]"
    fi
}

# --- Running a desktop entry as a desktop does ---

# gio runs a stand-in that writes the path it was started as, and its number of arguments,
# to this file.
launched=$tmp/launched

# Puts the stand-in at PATH, in place of what is there.
installStandIn() {
    mkdir -p "$(dirname "$1")"
    # shellcheck disable=SC2016 # the stand-in's own expansions
    printf '#!/bin/sh\nprintf "%%s\\0%%s\\0" "$0" "$#" >"$TILESLIDE_LAUNCHED"\n' >"$1"
    chmod +x "$1"
}

# Checks that `gio launch ENTRY` starts PROGRAM, a stand-in, with no argument. What gio starts
# inherits its standard output, so reading that to its end waits for the stand-in to finish.
gioStarts() {
    local entry=$1 program=$2 output report
    rm -f "$launched"
    if ! output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        TILESLIDE_LAUNCHED="$launched" gio launch "$entry" 2>&1); then
        fail "gio launch $entry fails: $output"
        return 0
    fi
    if [[ ! -f $launched ]]; then
        fail "gio launch $entry reported success, but started nothing that writes $launched"
        return 0
    fi
    mapfile -d '' -t report <"$launched"
    [[ ${#report[@]} == 2 && ${report[0]} == "$program" && ${report[1]} == 0 ]] ||
        fail "gio launch $entry started [${report[0]-}] with ${report[1]-no} arguments," \
            "not [$program] alone"
}

# --- The Exec value for launchers at awkward paths ---

# Sets `execValue` to the Exec value that the install rules write for PROGRAM.
execValueFor() {
    local script=$tmp/exec-value.cmake
    cat >"$script" <<EOF
include([[$desktopEntryScript]])
tileslide_desktop_exec_value(value "\${PROGRAM}")
file(WRITE "\${OUTPUT}" "\${value}")
EOF
    "$cmake" -DPROGRAM="$1" -DOUTPUT="$tmp/exec-value" -P "$script"
    execValue=$(<"$tmp/exec-value")
}

# Folders that each hold one of the characters the spec treats specially, some together, and
# characters that `cmake --install` cannot put in a prefix: a backslash, a line break.
# shellcheck disable=SC2016 # a dollar sign that is no expansion
awkwardFolders=(plain "with space" 'dollar$HOME' 'double"quote' "single'quote" 'back\slash'
    'back`tick' '100%' $'tab\tstop' $'line\nbreak' '<>~|&;*?#()' '\\" $`%%')
for folder in "${awkwardFolders[@]}"; do
    program=$tmp/exec/$folder/tileslide-xterm
    execValueFor "$program"
    entry=$tmp/exec-probe.desktop
    printf '[Desktop Entry]\nType=Application\nName=probe\nExec=%s\n' "$execValue" >"$entry"
    execRunsOnly "$entry" "$program"
    # GLib looks for the program before it undoes %%, so it starts none whose path holds a
    # percent sign, however written: there the spec's reading is all that can be checked.
    if [[ $folder != *%* ]]; then
        installStandIn "$program"
        gioStarts "$entry" "$program"
    fi
done

# --- Install folders given as absolute paths ---

# A distribution may give the install folders as absolute paths
# (TILESLIDE_INSTALL_BINDIR=/usr/games): the entry is written into DATADIR as given, and
# names the launcher in BINDIR as given, whatever the prefix. Each line: BINDIR, DATADIR,
# the folder the entry must be written into, the folder of the launcher it must name. The
# install rules' own function writes it, under a DESTDIR of the test's own.
absoluteFolders=(
    "/usr/games|share|/usr/local/share|/usr/games"
    "/usr/games|/usr/share|/usr/share|/usr/games"
    "bin|$tmp/data dir|$tmp/data dir|/usr/local/bin"
)
template=$(cd "$(dirname "$0")/../../desktop" && pwd)/tileslide.desktop.in
entryScript=$tmp/install-entry.cmake
cat >"$entryScript" <<EOF
include([[$desktopEntryScript]])
tileslide_install_desktop_entry([[$template]] "\${DATADIR}" "\${BINDIR}")
EOF
for folders in "${absoluteFolders[@]}"; do
    IFS='|' read -r absoluteBindir absoluteDatadir entryDir launcherDir <<<"$folders"
    stage=$tmp/absolute-stage
    rm -rf "$stage"
    DESTDIR=$stage "$cmake" -DCMAKE_INSTALL_PREFIX=/usr/local -DBINDIR="$absoluteBindir" \
        -DDATADIR="$absoluteDatadir" -P "$entryScript" >/dev/null ||
        { fail "the install rules cannot write the entry for BINDIR $absoluteBindir"; continue; }
    entry=$stage$entryDir/applications/tileslide.desktop
    if [[ ! -f $entry ]]; then
        fail "with BINDIR $absoluteBindir and DATADIR $absoluteDatadir, no entry is written" \
            "as $entry, but: $(cd "$stage" && find . -type f)"
        continue
    fi
    execRunsOnly "$entry" "$launcherDir/tileslide-xterm"
done

# --- The entry's mode ---

# The entry is mode 0644 whatever the mode of the template in the checkout and whatever the
# umask of the install: a checkout made under umask 077 leaves the template readable by its
# owner alone, one on a file system without modes leaves it executable, and an entry that
# a desktop's user cannot read is no entry. The templates' modes:
for mode in 0600 0755 0664; do
    modeTemplate=$tmp/template-$mode/tileslide.desktop.in
    mkdir -p "$(dirname "$modeTemplate")"
    cp "$template" "$modeTemplate"
    chmod "$mode" "$modeTemplate"
    stage="$tmp/mode stage"
    rm -rf "$stage"
    modeScript=$tmp/install-entry-$mode.cmake
    cat >"$modeScript" <<EOF
include([[$desktopEntryScript]])
tileslide_install_desktop_entry([[$modeTemplate]] share games)
EOF
    (umask 077 && DESTDIR=$stage "$cmake" -DCMAKE_INSTALL_PREFIX=/usr -P "$modeScript" \
        >/dev/null) ||
        { fail "the install rules cannot write the entry from a template of mode $mode"; continue; }
    entry=$stage/usr/share/applications/tileslide.desktop
    installedMode=$(stat -c %a "$entry")
    [[ $installedMode == 644 ]] || fail "from a template of mode $mode under umask 077," \
        "the entry is installed with mode $installedMode, not 644"
done

# --- The installed files ---

# The main categories of the Desktop Menu spec, one of which every entry needs to be shown.
mainCategories=(AudioVideo Audio Video Development Education Game Graphics Network Office
    Science Settings System Utility)

isExactly() {
    [[ $1 == "$2" ]] || why="it should be $2"
}

hasMainCategory() {
    local category categories
    IFS=';' read -r -a categories <<<"$1"
    for category in "${categories[@]}"; do
        if [[ " ${mainCategories[*]} " == *" $category "* ]]; then
            return 0
        fi
    done
    why="none of them is a main category (${mainCategories[*]})"
}

namesInstalledIcon() {
    local icon
    for icon in "$prefix/$datadir"/icons/hicolor/*/apps/"$1".{svg,png}; do
        if [[ $1 != */* && -f $icon ]]; then
            return 0
        fi
    done
    why="no $1.svg or $1.png is installed under $datadir/icons/hicolor/*/apps"
}

# What the entry's keys must say, though the validator lets anything through: each line is a
# key and the check of its value, with the check's argument.
entryExpectations=(
    # The launcher opens a terminal window of its own.
    "Terminal isExactly false"
    "Icon namesInstalledIcon"
    "Categories hasMainCategory"
    # Every copy of the game would read the same keyboard.
    "SingleMainWindow isExactly true"
    # The class the launcher gives the game's window.
    "StartupWMClass isExactly tileslide"
)

# desktop-file-validate of Debian 12 (0.26) knows the Desktop Entry spec up to 1.4 and
# refuses its 1.5 keys; such a validator is given the entry without them, and the checks
# above look at them instead.
validatorKnowsSingleMainWindow() {
    local probe=$tmp/probe.desktop
    printf '[Desktop Entry]\nType=Application\nName=probe\nExec=probe\nSingleMainWindow=true\n' \
        >"$probe"
    desktop-file-validate "$probe" >/dev/null 2>&1
}

checkEntry() {
    local entry=$1 validated=$1 output expectation key check argument why
    if ! validatorKnowsSingleMainWindow; then
        validated=$tmp/without-1.5-keys.desktop
        grep -v '^SingleMainWindow *=' "$entry" >"$validated"
        echo "note: this desktop-file-validate predates SingleMainWindow, validated without it"
    fi
    if ! output=$(desktop-file-validate "$validated" 2>&1) || [[ -n $output ]]; then
        fail "desktop-file-validate finds fault with $entry: $output"
    fi
    for expectation in "${entryExpectations[@]}"; do
        read -r key check argument <<<"$expectation"
        if ! entryValue "$entry" "$key"; then
            fail "$entry has no $key key"
            continue
        fi
        why=
        "$check" "$value" ${argument:+"$argument"}
        [[ -z $why ]] || fail "$entry says $key=$value, but $why"
    done
}

# Sets `text` to the string value of the XPath expression in the metainfo file.
xmlString() {
    text=$(xmllint --xpath "string($2)" "$1")
}

launchableIsInstalled() {
    local i count
    count=$(xmllint --xpath 'count(/component/launchable[@type="desktop-id"])' "$1")
    ((count > 0)) || fail "$1 has no launchable desktop id"
    for ((i = 1; i <= count; i++)); do
        xmlString "$1" "/component/launchable[@type='desktop-id'][$i]"
        [[ -f $prefix/$datadir/applications/$text ]] ||
            fail "$1 launches the desktop entry $text, which is not installed"
    done
}

binariesAreInstalled() {
    local i count
    count=$(xmllint --xpath 'count(/component/provides/binary)' "$1")
    for ((i = 1; i <= count; i++)); do
        xmlString "$1" "/component/provides/binary[$i]"
        [[ -x $prefix/$bindir/$text ]] || fail "$1 provides $text, which is not in $bindir"
    done
}

newestReleaseIsTheVersion() {
    local i count newest
    count=$(xmllint --xpath 'count(/component/releases/release)' "$1")
    newest=$(for ((i = 1; i <= count; i++)); do
        xmllint --xpath "string(/component/releases/release[$i]/@version)" "$1"
        echo
    done | sort -V | tail -n 1)
    [[ $newest == "$version" ]] ||
        fail "$1 has ${newest:-no release} as its newest release, not the version $version"
}

hasContentRating() {
    [[ $(xmllint --xpath 'count(/component/content_rating)' "$1") == 1 ]] ||
        fail "$1 has no content rating"
}

summaryIsShort() {
    xmlString "$1" /component/summary
    ((${#text} <= 35)) || fail "$1 has a summary of ${#text} characters, more than 35: $text"
}

metainfoChecks=(launchableIsInstalled binariesAreInstalled newestReleaseIsTheVersion
    hasContentRating summaryIsShort)

# AppStream issues that are no fault of the file, with the validator's major version that
# reports them: <developer> is AppStream 1.0's form, unknown to 0.16 (Debian 12's).
toleratedAppstreamIssues=("0 unknown-tag developer")

appstreamIssueIsTolerated() {
    local tolerated major=$1 issue=$2
    for tolerated in "${toleratedAppstreamIssues[@]}"; do
        if [[ $major == "${tolerated%% *}" && $issue == *": ${tolerated#* }" ]]; then
            return 0
        fi
    done
    return 1
}

checkMetainfo() {
    local metainfo=$1 output issue major check
    output=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
        fail "appstreamcli finds fault with $metainfo: $output"
    major=$(appstreamcli --version | sed -n 's/^AppStream version: \([0-9]*\)\..*/\1/p')
    while IFS= read -r issue; do
        appstreamIssueIsTolerated "$major" "$issue" ||
            fail "appstreamcli validate --pedantic says of $metainfo: $issue"
    done < <(grep -E '^[EWIP]: ' <<<"$output" || true)
    for check in "${metainfoChecks[@]}"; do
        "$check" "$metainfo"
    done
}

# Installs into PREFIX and checks what a desktop takes from there.
checkInstallInto() {
    prefix=$1
    local launcher=$1/$bindir/tileslide-xterm entry=$1/$datadir/applications/tileslide.desktop
    local metainfo output
    if ! output=$("$cmake" --install "$build" --prefix "$prefix" 2>&1); then
        fail "cmake --install --prefix $prefix fails: $output"
        return 0
    fi
    [[ -f $entry ]] || { fail "no desktop entry is installed as $entry"; return 0; }
    checkEntry "$entry"
    execRunsOnly "$entry" "$launcher"
    [[ -x $launcher ]] || fail "the launcher $launcher is not installed"
    for metainfo in "$prefix/$datadir"/metainfo/*.xml; do
        [[ -f $metainfo ]] || { fail "no AppStream metadata is installed"; continue; }
        checkMetainfo "$metainfo"
    done
    # Last, as the stand-in takes the launcher's place.
    installStandIn "$launcher"
    gioStarts "$entry" "$launcher"
}

checkInstallInto "$tmp/prefix with space"
# Every reserved character that `cmake --install` can put in a prefix.
checkInstallInto "$tmp/"$'dollar$HOME "double" \'single\' `tick` #(x);|&<>~*? \ttab'

# --- DESTDIR ---

# An install under DESTDIR writes everything there, under the prefix, and nothing outside it:
# the prefix itself is not even made. install_manifest.txt lists each file written, as the
# installed system sees it, without DESTDIR.
stage=$tmp/stage
prefix=$tmp/destdir-prefix
DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" >/dev/null ||
    fail "cmake --install with DESTDIR fails"
stray=$(if [[ -e $prefix ]]; then find "$prefix"; fi)
[[ -z $stray ]] || fail "with DESTDIR, the install wrote outside it: $stray"
written=$(find "$stage" -type f -o -type l | sort)
outside=
while IFS= read -r file; do
    [[ $file == "$stage$prefix/"* ]] || outside+=" $file"
done <<<"$written"
[[ -z $outside ]] || fail "with DESTDIR, the install wrote outside the prefix: $outside"
listed=$(while IFS= read -r file || [[ -n $file ]]; do echo "$stage$file"; done \
    <"$build/install_manifest.txt" | sort)
[[ $written == "$listed" ]] ||
    fail "with DESTDIR, the files written (<) are not those of install_manifest.txt (>):" \
        "$(diff <(echo "$written") <(echo "$listed"))"

# The same under Debian's prefix names the launcher as the installed system sees it. Tried
# only when DESTDIR is honoured, since it is not a folder of the test's own.
if [[ -z $stray ]]; then
    stage=$tmp/debian
    DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null ||
        fail "cmake --install --prefix /usr with DESTDIR fails"
    entry=$stage/usr/$datadir/applications/tileslide.desktop
    grep -qxF "Exec=/usr/$bindir/tileslide-xterm" "$entry" ||
        fail "installed for /usr under DESTDIR, $entry does not say" \
            "Exec=/usr/$bindir/tileslide-xterm: $(grep '^Exec' "$entry")"
    [[ -x $stage/usr/$bindir/tileslide-xterm ]] ||
        fail "the launcher is not installed as /usr/$bindir/tileslide-xterm under DESTDIR"
fi

endChecks "desktop files: all checks passed"
