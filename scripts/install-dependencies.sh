#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that tileslide needs for one purpose, and only those
# that are missing: nothing at all when every one is there. Not as root, it installs them
# through sudo; without sudo, it names them and the command to run as root, and fails.
#   install-dependencies.sh build   building the game, its launcher and manual pages
#   install-dependencies.sh play    that, and playing the game in a Wayland session
#   install-dependencies.sh test    that, and building and running the tests (the default)
#   install-dependencies.sh package building the Debian package and checking it
#   install-dependencies.sh ci      all of these, and clang
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

purpose=${1:-test}
build=(cmake ninja-build make g++ libsfml-dev libx11-dev)
# xterm is the X11 terminal the game opens in under Wayland; xwininfo (x11-utils) tells
# whether the terminal it is started from is an X11 window, and xprop, in the Wayland
# tests, whether sway's X window manager has started. Building needs neither.
play=("${build[@]}" xterm x11-utils)
# sway with XWayland and foot make a headless Wayland desktop for the tests, and the
# Wayland and xkbcommon libraries their virtual keyboard. KWin makes a KDE one, with
# Konsole, whose Qt (5 on Debian 12, 6 on 13) opens Wayland windows through the platform
# plugin of its version, and KWin's fake input protocol for the keys. make run's script
# is tried at the prompt of each of the shells zsh, fish, busybox's ash and mksh, besides
# bash and dash.
test=("${play[@]}" binutils clang-format groff-base libxtst-dev libgtest-dev libgmock-dev
    libbenchmark-dev xvfb sway xwayland foot fonts-dejavu-core libwayland-dev
    libxkbcommon-dev pkgconf kwin-wayland plasma-wayland-protocols konsole qtwayland5
    qt6-wayland desktop-file-utils appstream zsh fish busybox mksh)
# gio (libglib2.0-bin) starts the installed menu entry as a desktop does, and xmllint
# (libxml2-utils) reads the AppStream metadata. make clean is tried in a git checkout of
# the test's own.
test+=(libglib2.0-bin libxml2-utils git)
# xauth asks the tests' Xvfb for an untrusted cookie, as ssh -X has it ask for one.
test+=(xauth)
# The package check's judgements are tested with Debian's own tools, and make package
# under a strict umask with the tools that it packages with.
test+=(dpkg-dev file lintian devscripts)
# The package depends on xterm, which the fresh system it is tried on installs with it.
package=("${build[@]}" dpkg-dev file lintian devscripts debootstrap git)
ci=("${test[@]}" "${package[@]}" clang)
case $purpose in
    build) packages=("${build[@]}") ;;
    play) packages=("${play[@]}") ;;
    test) packages=("${test[@]}") ;;
    package) packages=("${package[@]}") ;;
    ci) packages=("${ci[@]}") ;;
    *) usage "[build|play|test|package|ci]" ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Not a Debian-based system: install the equivalents of these yourself: ${packages[*]}" >&2
    exit 0
fi

# Installed is dpkg's state "installed" with no error flag, whatever the selection: a removed
# package whose configuration files remain, or one half installed, is missing.
isInstalled() {
    local want flag state
    read -r want flag state < <(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
    [[ -n $want && $flag == ok && $state == installed ]]
}

# ci's lists share the game's packages.
missing=()
declare -A seen=()
for package in "${packages[@]}"; do
    [[ -z ${seen[$package]:-} ]] || continue
    seen[$package]=1
    if ! isInstalled "$package"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

as_root=()
if (($(id -u) != 0)); then
    if ! command -v sudo >/dev/null 2>&1; then
        die "these packages are missing: ${missing[*]}; as root, run:" \
            "apt-get install ${missing[*]}"
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
