#!/usr/bin/env bash
# Checks the Makefile's install and uninstall as a user types them, on paths with spaces
# everywhere: the checkout, the build folder, DESTDIR, PREFIX and the installed files' names.
# - make install waits while another make holds the build folder, then puts every file
#   under DESTDIR/PREFIX and nowhere else, in folders mode 0755 under umask 077, and leaves
#   no staging folder behind;
# - make uninstall removes what it installed, and only that: never a file that was there
#   before, nor a folder that was, nor one that holds another file now; and nothing at all
#   with a DESTDIR or a PREFIX that no install was made with, saying so in one line; after
#   installs into two prefixes, it removes the one it is given; it names each file by its
#   full path, a relative DESTDIR too, and never makes a build folder;
# - it does so after make clean, after the build folder is removed and rebuilt, and from
#   another clone;
# - a relative PREFIX is refused, GNU's prefix is honoured, and the two given apart are
#   refused; a DESTDIR or PREFIX with a backslash is refused before anything is written;
# - a DESTDIR or PREFIX with a semicolon, a quote, a dollar sign, a backquote, a newline or
#   another control character is refused in one line, at once, before anything is written;
# - uninstall refuses in one line, removing nothing, a record with a line that names a path
#   outside PREFIX, one that climbs out with .., one not spelt as one path, a relative one,
#   a folder elsewhere, the record itself, or no path at all;
# - an install and an uninstall of one prefix wait while the lock beside the record is held,
#   and do nothing until it is let go;
# - as root, for a build folder of another user, install leaves that user's next install
#   working; and sudo make install in a fresh clone of a user's leaves that user's make,
#   make test and make clean working, even when its build fails or is stopped by Ctrl-C or
#   TERM; the user's make uninstall of root's install says in one line what it cannot
#   remove, and removes nothing.
#
#   make_install.sh SOURCE_DIR CMAKE
#
# A throwaway checkout with a small project of its own stands in for the game's (see
# tests/lib/throwaway-checkout.sh), so that the test neither rebuilds the game nor touches the
# build folder that the tests run from; make builds it, in no time, with NO_SETUP=1.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 2)) || usage "SOURCE_DIR CMAKE"
source=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkout="$work/the checkout"
dest="$work/dest dir"
prefix="/opt/tile slide"

# shellcheck source=SCRIPTDIR/../lib/build-lock.sh
source "$(dirname "$0")/../lib/build-lock.sh"

# shellcheck source=SCRIPTDIR/../lib/throwaway-checkout.sh
source "$(dirname "$0")/../lib/throwaway-checkout.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"

# The other build folders are the test's too, for make clean. Staging folders go to the
# test's own TMPDIR.
tmp="$work/tmp"
runMakeIn() {
    local where=$1
    shift
    env "${withoutMakeSettings[@]}" TMPDIR="$tmp" make --no-print-directory -C "$where" NO_SETUP=1 \
        SANITIZE_DIR="$work/sanitize dir" CLANG_DIR="$work/clang dir" \
        CI_LOGS_DIR="$work/ci logs" CI_PACKAGE_DIR="$work/ci package" "$@"
}
runMake() {
    runMakeIn "$checkout" "$@"
}

# What a failed make wrote to LOG of its own: every line but make's own about the failed
# recipe, which comes after the script's.
ownLinesIn() {
    grep -v '^make: \*\*\*' "$1"
}

# The files under FOLDER, from it, one a line.
filesUnder() {
    [[ ! -d $1 ]] || (cd "$1" && find . ! -type d | sort)
}

# fixtureBuild FOLDER [CHECKOUT] configures the stand-in project of CHECKOUT, by default the
# test's own checkout, in FOLDER, as make configures it.
fixtureBuild() {
    "$cmake" -S "${2:-$checkout}" -B "$1" -G Ninja >/dev/null
}

throwawayCheckout "$source" "$checkout"
mkdir -p "$tmp"
# The record of what make install added lies with the files it installed, and beside it
# the lock that installs and uninstalls of the prefix take turns by.
record=lib/tileslide/install-record
# fixtureFiles ROOT: the fixture's files installed under ROOT, as filesUnder lists them;
# installedList ROOT: those, the record and its lock.
fixtureFiles() {
    local root=${1#/}
    printf '%s\n' "${installed[@]/#/./${root:+$root/}}"
}
installedList() {
    local root=${1#/}
    { fixtureFiles "$1" && echo "./${root:+$root/}$record" &&
        echo "./${root:+$root/}$record.lock"; } | sort
}

# --- Install under another make's lock, under umask 077 ---

build="$work/build dir"
fixtureBuild "$build"
nothingInstalled() {
    [[ -z $(filesUnder "$dest") ]] || fail "make install installed while another build held the folder"
}
makeInstallUnderUmask077() {
    (umask 077 && runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix")
}
whileBuildIsHeld "$build" "$work/install.log" nothingInstalled makeInstallUnderUmask077

[[ $(filesUnder "$dest") == "$(installedList "$prefix")" ]] ||
    fail "make install installed, under DESTDIR: $(filesUnder "$dest");" \
        "expected: $(installedList "$prefix")"
[[ -x "$dest$prefix/bin/tile  slide" ]] || fail "the program is not installed executable"
closed=$(find "$dest" -type d ! -perm 0755)
[[ -z $closed ]] || fail "under umask 077, make install made folders not mode 0755: $closed"
[[ -z $(filesUnder "$tmp") ]] || fail "make install left in TMPDIR: $(filesUnder "$tmp")"

# --- Uninstall with another DESTDIR or PREFIX removes nothing ---

# A live prefix of the test's own, and the same under DESTDIR, each holding a file that a
# package put there before.
live="$work/live prefix"
mkdir -p "$live/bin" "$dest$live/bin"
echo "a package's" >"$live/bin/tile  slide"
echo "a package's" >"$dest$live/bin/tile  slide"
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$live" >"$work/install.log" 2>&1 ||
    fail "make install into a second prefix failed: $(cat "$work/install.log")"
# The test's own files are not in the folders compared.
before=$(filesUnder "$dest" && filesUnder "$live")
for wrong in "DESTDIR= PREFIX=$live" "DESTDIR=$dest PREFIX=$work/other prefix" \
    "DESTDIR=$work/other dest PREFIX=$prefix"; do
    wrongDest=${wrong%% PREFIX=*}
    wrongPrefix=${wrong#* PREFIX=}
    if runMake uninstall BUILD_DIR="$build" "$wrongDest" PREFIX="$wrongPrefix" \
        >"$work/uninstall.log" 2>&1; then
        fail "make uninstall $wrong, after installs with other values, succeeded"
    fi
    after=$(filesUnder "$dest" && filesUnder "$live")
    [[ $after == "$before" ]] ||
        fail "make uninstall $wrong removed files: $(diff <(echo "$before") <(echo "$after"))"
    message=$(ownLinesIn "$work/uninstall.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *"DESTDIR='${wrongDest#DESTDIR=}'"* &&
        $message == *"PREFIX='$wrongPrefix'"* && $message == *"PREFIX='$prefix'"* ]] ||
        fail "make uninstall $wrong does not say in one line what it was given and what" \
            "was installed: $(cat "$work/uninstall.log")"
done

# --- Uninstall removes what install added, and not what was there before ---

# The second prefix first: its program was there before, and stays.
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$live" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall of the second prefix failed: $(cat "$work/uninstall.log")"
[[ -f "$dest$live/bin/tile  slide" && ! -e "$dest$live/share/man/man 6/a page.6" ]] ||
    fail "make uninstall of the second prefix did not remove its page alone:" \
        "$(filesUnder "$dest")"
[[ $(filesUnder "$dest$prefix") == "$(installedList "")" ]] ||
    fail "make uninstall of the second prefix removed the first's files: $(filesUnder "$dest")"
# An install over one of its own earlier files still counts that file as its own.
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install a second time failed: $(cat "$work/install.log")"
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix/" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest$prefix") ]] || fail "make uninstall left: $(filesUnder "$dest")"
[[ $(cat "$live/bin/tile  slide") == "a package's" ]] ||
    fail "make uninstall touched the file that was there before the install"

# An install over files that were all there before adds none: installed once more and
# uninstalled, they stay.
over="$work/over dest"
for file in "${installed[@]}"; do
    mkdir -p "$(dirname "$over$prefix/$file")"
    echo "a package's" >"$over$prefix/$file"
done
for step in install install uninstall; do
    runMake "$step" BUILD_DIR="$build" DESTDIR="$over" PREFIX="$prefix" >"$work/$step.log" 2>&1 ||
        fail "make $step over files that were there before failed: $(cat "$work/$step.log")"
done
[[ $(filesUnder "$over") == "$(fixtureFiles "$prefix")" ]] ||
    fail "make uninstall removed files that were there before: $(filesUnder "$over")"

# An install that fails midway, at a file where a folder must go: uninstall removes what it
# wrote.
broken="$work/broken dest"
mkdir -p "$broken$prefix"
echo "not a folder" >"$broken$prefix/share"
if runMake install BUILD_DIR="$build" DESTDIR="$broken" PREFIX="$prefix" >"$work/install.log" 2>&1; then
    fail "make install succeeded with a file in the place of a folder"
fi
runMake uninstall BUILD_DIR="$build" DESTDIR="$broken" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall after a failed install failed: $(cat "$work/uninstall.log")"
[[ $(filesUnder "$broken") == "./${prefix#/}/share" ]] ||
    fail "make uninstall after a failed install left: $(filesUnder "$broken")"

# --- PREFIX as GNU's conventions have it ---

rm -rf "$dest"
if runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="relative prefix" \
    >"$work/relative.log" 2>&1; then
    fail "make install with a relative PREFIX succeeded"
fi
grep -qF "PREFIX must be an absolute path" "$work/relative.log" ||
    fail "make install with a relative PREFIX does not say why it fails: $(cat "$work/relative.log")"
[[ -z $(filesUnder "$dest") && ! -e "$checkout/relative prefix" ]] ||
    fail "make install with a relative PREFIX installed: $(filesUnder "$dest")"

runMake install BUILD_DIR="$build" DESTDIR="$dest" prefix="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install prefix=... failed: $(cat "$work/install.log")"
[[ $(filesUnder "$dest") == "$(installedList "$prefix")" ]] ||
    fail "make install prefix=... installed, under DESTDIR: $(filesUnder "$dest")"
if runMake install BUILD_DIR="$build" DESTDIR="$dest" prefix=/usr PREFIX="$prefix" \
    >"$work/both.log" 2>&1; then
    fail "make install with prefix and PREFIX that differ succeeded"
fi
grep -qF "differ" "$work/both.log" ||
    fail "make install with prefix and PREFIX that differ does not say so: $(cat "$work/both.log")"

# --- After make clean ---

runMake clean BUILD_DIR="$build" >"$work/clean.log" 2>&1 ||
    fail "make clean failed: $(cat "$work/clean.log")"
[[ ! -e $build/CMakeCache.txt ]] || fail "make clean left the build in $build"
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" prefix="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall after make clean failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest") ]] || fail "make uninstall after make clean left: $(filesUnder "$dest")"

if runMake uninstall BUILD_DIR="$work/never built" DESTDIR="$dest" PREFIX="$prefix" \
    >"$work/nothing.log" 2>&1; then
    fail "make uninstall without a record of an install succeeded"
fi
message=$(ownLinesIn "$work/nothing.log")
[[ $(wc -l <<<"$message") == 1 && $message == *"Nothing to uninstall"* &&
    $message == *"DESTDIR='$dest'"* && $message == *"PREFIX='$prefix'"* ]] ||
    fail "make uninstall with nothing installed does not say so in one line naming DESTDIR" \
        "and PREFIX: $(cat "$work/nothing.log")"
[[ ! -e "$work/never built" ]] || fail "make uninstall made the build folder $work/never built"

# --- An install recorded in the build folder, as make install did before ---

# oldInstall: the fixture installed from the build folder into DESTDIR and PREFIX as make
# install did before it kept its record with the installed files: in the build folder's
# install-records, under a name made from the two, with the two on its first lines.
oldInstall() {
    local name
    name=$(printf '%s\n%s\n' "$dest" "$prefix" | sha256sum | cut -d' ' -f1)
    DESTDIR=$dest "$cmake" --install "$build" --prefix "$prefix" >/dev/null
    mkdir -p "$build/install-records"
    printf '%s\n' "DESTDIR=$dest" "PREFIX=$prefix" "${installed[@]/#/$prefix/}" \
        >"$build/install-records/$name"
}
# Uninstalled, and installed again after make clean, then uninstalled.
fixtureBuild "$build"
oldInstall
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall of an install recorded as before failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest") && ! -e $build/install-records ]] ||
    fail "make uninstall of an install recorded as before left: $(filesUnder "$dest")" \
        "$(filesUnder "$build/install-records")"
oldInstall
runMake clean BUILD_DIR="$build" >"$work/clean.log" 2>&1 ||
    fail "make clean failed: $(cat "$work/clean.log")"
fixtureBuild "$build"
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install over an install recorded as before failed: $(cat "$work/install.log")"
! grep -F "Was there before" "$work/install.log" ||
    fail "make install took the files of an install recorded as before for others'"
runMake uninstall BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$work/uninstall.log")"
[[ -z $(filesUnder "$dest") && ! -e $build/install-records ]] ||
    fail "make uninstall after an install over one recorded as before left:" \
        "$(filesUnder "$dest") $(filesUnder "$build/install-records")"

# --- After the build folder is removed, and from another clone ---

# An install, the build folder removed and built anew, and the same install again: the
# second knows the first's files for its own, and another clone's make uninstall, whose
# build folder was never made, removes them, the record, and every folder that they made.
rm -rf "$dest"
fixtureBuild "$build"
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install failed: $(cat "$work/install.log")"
rm -rf "$build"
fixtureBuild "$build"
runMake install BUILD_DIR="$build" DESTDIR="$dest" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install in a new build folder failed: $(cat "$work/install.log")"
! grep -F "Was there before" "$work/install.log" ||
    fail "make install in a new build folder took the files of the first install for others'"
otherClone="$work/another clone"
throwawayCheckout "$source" "$otherClone"
runMakeIn "$otherClone" uninstall DESTDIR="$dest" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall from another clone failed: $(cat "$work/uninstall.log")"
left=$(cd "$dest" && find . -mindepth 1)
[[ -z $left ]] || fail "make uninstall from another clone left: $left"
[[ ! -e $otherClone/build ]] || fail "make uninstall made the build folder of a clone never built"

# A folder that was there before the install stays, even empty; so does one that it made and
# that holds another file by now.
folders="$work/folders dest"
mkdir -p "$folders$prefix/share/man"
runMake install BUILD_DIR="$build" DESTDIR="$folders" PREFIX="$prefix" >"$work/install.log" 2>&1 ||
    fail "make install failed: $(cat "$work/install.log")"
echo "the user's" >"$folders$prefix/bin/a user's file"
runMake uninstall BUILD_DIR="$build" DESTDIR="$folders" PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$work/uninstall.log")"
expected=$(printf '%s\n' . ./opt "./opt/tile slide" "./opt/tile slide/bin" \
    "./opt/tile slide/bin/a user's file" "./opt/tile slide/share" "./opt/tile slide/share/man" |
    sort)
left=$(cd "$folders" && find . | sort)
[[ $left == "$expected" ]] ||
    fail "make uninstall did not leave the folders that were there before and the user's" \
        "file alone, and these only: $(diff <(echo "$expected") <(echo "$left"))"

# A relative DESTDIR is the checkout's, as make runs there, and each file is named by the
# path it has.
runMake install BUILD_DIR="$build" DESTDIR="relative dest/" PREFIX="$prefix" \
    >"$work/install.log" 2>&1 || fail "make install with a relative DESTDIR failed: $(cat "$work/install.log")"
runMake uninstall BUILD_DIR="$build" DESTDIR="relative dest" PREFIX="$prefix" \
    >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall with a relative DESTDIR failed: $(cat "$work/uninstall.log")"
removed=$(sed -n 's/^Removing: \(.*[^/]\)$/\1/p' "$work/uninstall.log" | sort)
expected=$(printf "$checkout/relative dest$prefix/%s\n" "${installed[@]}" "$record" | sort)
[[ $removed == "$expected" ]] ||
    fail "make uninstall with a relative DESTDIR does not name each file it removes by its" \
        "path: $(diff <(echo "$expected") <(echo "$removed"))"
[[ ! -e "$checkout/relative dest/opt" ]] || fail "make uninstall with a relative DESTDIR left:" \
    "$(cd "$checkout/relative dest" && find .)"

# --- A DESTDIR or PREFIX that holds a backslash ---

# CMake would take the backslash for a separator, and write outside DESTDIR.
rm -rf "$dest"
for setting in "DESTDIR=$work/stage\\one|PREFIX=$prefix" "DESTDIR=$dest|PREFIX=/usr/back\\slash"; do
    for target in install uninstall; do
        if runMake "$target" BUILD_DIR="$build" "${setting%|*}" "${setting#*|}" \
            >"$work/backslash.log" 2>&1; then
            fail "make $target ${setting/|/ } succeeded"
        fi
        message=$(ownLinesIn "$work/backslash.log")
        [[ $(wc -l <<<"$message") == 1 && $message == *"${setting%%=*}"* ]] ||
            fail "make $target ${setting/|/ } does not say in one line why it is refused:" \
                "$(cat "$work/backslash.log")"
    done
    written=$(find "$work/stage" "$dest" 2>/dev/null || true)
    [[ -z $written ]] || fail "make install ${setting/|/ } wrote: $written"
done

# --- A DESTDIR or PREFIX that a shell or CMake would read ---

# Each character, in PREFIX and in DESTDIR, for install and uninstall: refused in one line
# that names the variable, before anything is written, in the checkout too; and at once, so
# that no loop spins on the path.
before=$(cd "$checkout" && find . | sort)
for character in ';' '"' "'" '$' '`' $'\n' $'\t' $'\001' $'\177'; do
    for setting in "DESTDIR=$work/stage${character}one|PREFIX=$prefix" \
        "DESTDIR=$dest|PREFIX=/opt/tile${character}slide" "DESTDIR=|PREFIX=x${character}y/z"; do
        for target in install uninstall; do
            status=0
            timeout 60 env "${withoutMakeSettings[@]}" make --no-print-directory -C "$checkout" \
                NO_SETUP=1 "$target" BUILD_DIR="$build" "${setting%|*}" "${setting#*|}" \
                >"$work/odd.log" 2>&1 || status=$?
            shown=$(printf '%q' "$setting")
            ((status != 0 && status != 124)) || fail "make $target $shown ended with status $status"
            message=$(ownLinesIn "$work/odd.log")
            [[ $(wc -l <<<"$message") == 1 && $message == *DESTDIR*PREFIX* ]] ||
                fail "make $target $shown does not say in one line why it is refused: $message"
        done
    done
    written=$(find "$work" -maxdepth 1 -name 'stage*'; find "$dest" 2>/dev/null || true)
    [[ -z $written && $(cd "$checkout" && find . | sort) == "$before" ]] ||
        fail "make install with $(printf '%q' "$character") in DESTDIR or PREFIX wrote: $written" \
            "$(diff <(echo "$before") <(cd "$checkout" && find . | sort))"
done

# --- A record that names what no install made ---

# Each line added to the record of an install into a prefix of the test's own, with no
# DESTDIR: uninstall refuses the whole record in one line and removes nothing, neither the
# installed files nor the file that the line names outside the prefix.
forged="$work/forged prefix"
victim="$work/a file of the host"
runMake install BUILD_DIR="$build" DESTDIR= PREFIX="$forged" >"$work/install.log" 2>&1 ||
    fail "make install PREFIX=$forged failed: $(cat "$work/install.log")"
cp "$forged/$record" "$work/record"
for line in "$victim" "$forged/../a file of the host" "$forged/./bin/tile  slide" \
    "$forged//bin/tile  slide" "bin/tile  slide" "$work/elsewhere/" "$forged/$record" "not a path"; do
    echo "the host's" >"$victim"
    { cat "$work/record" && echo "$line"; } >"$forged/$record"
    before=$(filesUnder "$forged")
    if runMake uninstall DESTDIR= PREFIX="$forged" >"$work/uninstall.log" 2>&1; then
        fail "make uninstall with the line '$line' in its record succeeded"
    fi
    message=$(ownLinesIn "$work/uninstall.log")
    [[ $(wc -l <<<"$message") == 1 && $message == *refused* ]] ||
        fail "make uninstall with the line '$line' in its record does not refuse it in one line:" \
            "$message"
    [[ $(filesUnder "$forged") == "$before" && -f $victim ]] ||
        fail "make uninstall with the line '$line' in its record removed files"
done
cp "$work/record" "$forged/$record"

# --- An install and an uninstall of one prefix take turns ---

# While another holds the lock beside the record, uninstall removes nothing, and install
# records nothing; each goes on once the lock is let go.
waiting="waiting for another install or uninstall in $forged"
filesAreThere() {
    [[ $(filesUnder "$forged") == "$(installedList "")" ]] ||
        fail "make uninstall removed files while an install held the prefix: $(filesUnder "$forged")"
}
uninstallForged() {
    runMake uninstall DESTDIR= PREFIX="$forged"
}
whileLockIsHeld "$forged/$record.lock" "$waiting" "$work/uninstall.log" filesAreThere uninstallForged
[[ -z $(filesUnder "$forged") ]] || fail "make uninstall after the wait left: $(filesUnder "$forged")"
mkdir -p "$forged/lib/tileslide"
noRecord() {
    [[ ! -e $forged/$record ]] || fail "make install recorded while an uninstall held the prefix"
}
installForged() {
    runMake install BUILD_DIR="$build" DESTDIR= PREFIX="$forged"
}
whileLockIsHeld "$forged/$record.lock" "$waiting" "$work/install.log" noRecord installForged
[[ $(filesUnder "$forged") == "$(installedList "")" ]] ||
    fail "make install after the wait installed: $(filesUnder "$forged")"

# --- Two uninstalls of one prefix at once ---

# Both wait for the lock while the test holds it; the one that comes second finds that the
# other removed it all, the lock's folder too, and ends as that one left the prefix.
twice="$work/uninstalled twice"
runMake install BUILD_DIR="$build" DESTDIR= PREFIX="$twice" >"$work/install.log" 2>&1 ||
    fail "make install PREFIX=$twice failed: $(cat "$work/install.log")"
exec 9<"$twice/$record.lock"
flock 9
inode=$(stat -c %i -- "$twice/$record.lock")
uninstalls=()
for run in 1 2; do
    runMake uninstall DESTDIR= PREFIX="$twice" >"$work/uninstall $run.log" 2>&1 9<&- &
    uninstalls+=("$!")
done
until (($(grep -cE "^[0-9]+: +-> FLOCK .*:$inode " /proc/locks || true) == 2)); do
    if ! kill -0 "${uninstalls[@]}" 2>/dev/null; then
        fail "an uninstall did not wait for the lock: $(cat "$work/uninstall 1.log" "$work/uninstall 2.log")"
        break
    fi
    sleep 0.1
done
exec 9<&-
for run in 1 2; do
    wait "${uninstalls[run - 1]}" ||
        fail "make uninstall $run of two at once failed: $(cat "$work/uninstall $run.log")"
done
[[ -z $(filesUnder "$twice") ]] || fail "two uninstalls at once left: $(filesUnder "$twice")"

# --- sudo make install, then the user's own ---

# Only where this test can become another user who can read the checkout: not under
# fakeroot, say, nor with TMPDIR in root's home.
chmod 0755 "$work"
if (($(id -u) != 0)); then
    echo "not root: make install by root for another user's build folder is not tried"
elif ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$checkout/Makefile" 2>/dev/null; then
    echo "the user nobody cannot read $checkout: make install by root for another user's" \
        "build folder is not tried"
else
    # runMakeAsUser ARGUMENT...: make in the checkout as the user nobody, whose home is HOME.
    runMakeAsUser() {
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env "${withoutMakeSettings[@]}" HOME="$userHome" \
            make --no-print-directory NO_SETUP=1 "$@"
    }
    userBuild="$work/user's build"
    userDest="$work/dest of the user"
    userHome="$work/user's home"
    fixtureBuild "$userBuild"
    mkdir -p "$userDest" "$userHome"
    # The user's make made the lock.
    touch "$userBuild/.lock"
    chown -R nobody "$userBuild" "$userDest" "$userHome"
    runMake install BUILD_DIR="$userBuild" DESTDIR="$work/dest of root" PREFIX="$prefix" \
        >"$work/install.log" 2>&1 || fail "make install as root failed: $(cat "$work/install.log")"
    rootOwned=$(find "$userBuild" -user 0)
    [[ -z $rootOwned ]] || fail "make install as root left files of root's: $rootOwned"
    runMakeAsUser -C "$checkout" install BUILD_DIR="$userBuild" DESTDIR="$userDest" \
        PREFIX="$prefix" >"$work/install.log" 2>&1 ||
        fail "the user's make install after root's failed: $(cat "$work/install.log")"

    # A fresh clone of the user's, where sudo make install builds too.
    if ! command -v ninja >/dev/null 2>&1; then
        echo "ninja is missing: sudo make install in a fresh clone is not tried"
    else
        userClone="$work/user's clone"
        throwawayCheckout "$source" "$userClone"
        chown -R nobody "$userClone"
        plainMake -C "$userClone" NO_SETUP=1 install PREFIX="$work/prefix of root" >"$work/install.log" 2>&1 ||
            fail "make install as root in a fresh clone failed: $(cat "$work/install.log")"
        rootOwned=$(find "$userClone" -user 0)
        [[ -z $rootOwned ]] || fail "make install as root in a fresh clone left files of root's:" \
            "$rootOwned"
        for target in all test clean; do
            runMakeAsUser -C "$userClone" "$target" >"$work/$target.log" 2>&1 ||
                fail "the user's make $target after root's make install failed:" \
                    "$(tail -5 "$work/$target.log")"
        done

        # The user's make uninstall of what root installed says in one line what it cannot
        # remove, and removes nothing.
        before=$(filesUnder "$work/prefix of root")
        if runMakeAsUser -C "$userClone" uninstall PREFIX="$work/prefix of root" \
            >"$work/uninstall.log" 2>&1; then
            fail "the user's make uninstall of root's install succeeded"
        fi
        message=$(ownLinesIn "$work/uninstall.log")
        [[ $(wc -l <<<"$message") == 1 && $message == *"cannot remove"* ]] ||
            fail "the user's make uninstall of root's install does not say in one line what" \
                "fails: $(cat "$work/uninstall.log")"
        [[ $(filesUnder "$work/prefix of root") == "$before" ]] ||
            fail "the user's make uninstall of root's install removed files"

        # sudo make install whose build fails, or is stopped by Ctrl-C or by TERM, still gives
        # the build folder back: the user's make clean works after it.
        brokenClone="$work/user's broken clone"
        throwawayCheckout "$source" "$brokenClone"
        echo 'add_custom_target(fails ALL COMMAND false)' >>"$brokenClone/CMakeLists.txt"
        chown -R nobody "$brokenClone"
        if plainMake -C "$brokenClone" NO_SETUP=1 install PREFIX="$work/prefix of root" \
            >"$work/install.log" 2>&1; then
            fail "make install as root succeeded with a build that fails"
        fi
        rootOwned=$(find "$brokenClone" -user 0)
        [[ -z $rootOwned ]] || fail "make install as root whose build failed left files of" \
            "root's: $rootOwned"
        runMakeAsUser -C "$brokenClone" clean >"$work/clean.log" 2>&1 ||
            fail "the user's make clean after root's failed build failed: $(cat "$work/clean.log")"

        # A build that goes on until it is stopped, and says when it has begun.
        slowClone="$work/user's slow clone"
        throwawayCheckout "$source" "$slowClone"
        # shellcheck disable=SC2016 # CMake's variable
        echo 'add_custom_target(waits ALL COMMAND ${CMAKE_COMMAND} -E touch building COMMAND sleep 600)' \
            >>"$slowClone/CMakeLists.txt"
        chown -R nobody "$slowClone"
        # The signal as a terminal gives it, to make's whole process group, or as kill gives
        # it, to make alone. Started with SIGINT as a shell's foreground job has it.
        for signal in INT TERM; do
            rm -f "$slowClone/build/building"
            # shellcheck disable=SC2016 # Perl's variables
            setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' env "${withoutMakeSettings[@]}" \
                make --no-print-directory -C "$slowClone" NO_SETUP=1 install \
                PREFIX="$work/prefix of root" >"$work/install.log" 2>&1 &
            installing=$!
            until [[ -e $slowClone/build/building ]] || ! kill -0 "$installing" 2>/dev/null; do
                sleep 0.1
            done
            if [[ $signal == INT ]]; then
                kill -INT -- "-$installing"
            else
                kill -TERM "$installing"
            fi
            # make ends once its build has; a build that a signal did not stop is stopped
            # here after a minute, so that the test fails rather than hangs.
            for _ in $(seq 600); do
                kill -0 "$installing" 2>/dev/null || break
                sleep 0.1
            done
            if kill -0 "$installing" 2>/dev/null; then
                fail "make install as root went on after $signal"
                kill -KILL -- "-$installing" 2>/dev/null || true
                continue
            fi
            wait "$installing" && fail "make install as root ended well after $signal"
            rootOwned=$(find "$slowClone" -user 0)
            [[ -z $rootOwned ]] || fail "make install as root stopped by $signal left files of" \
                "root's: $rootOwned"
            runMakeAsUser -C "$slowClone" clean >"$work/clean.log" 2>&1 ||
                fail "the user's make clean after root's install stopped by $signal failed:" \
                    "$(cat "$work/clean.log")"
        done
    fi
fi

endChecks "make install and uninstall: all checks passed"
