#!/usr/bin/env bash
# Checks the files that put the game on a desktop, as `cmake --install` installs them: the
# menu entry passes desktop-file-validate and names the installed launcher, and the
# AppStream metadata passes appstreamcli's validation (infos allowed).
#
#   desktop_files.sh CMAKE BUILD_DIR
set -u
cmake=${1:?usage: desktop_files.sh CMAKE BUILD_DIR}
build=${2:?usage: desktop_files.sh CMAKE BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
entry=$prefix/share/applications/tileslide.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
grep -qx "Exec=$prefix/bin/tileslide-xterm" "$entry" || fail "$entry does not start the launcher"
[[ -x $prefix/bin/tileslide-xterm ]] || fail "the launcher is not installed"
[[ -f $prefix/share/icons/hicolor/scalable/apps/tileslide.svg ]] || fail "the icon is not installed"
for metainfo in "$prefix"/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli finds fault with $metainfo"
done

if ((failures > 0)); then
    exit 1
fi
echo "desktop files: all checks passed"
