# shellcheck shell=bash
# Sourced by the tests that run the Makefile as a user types it, in a checkout that they may
# break.
#
# throwawayCheckout SOURCE_DIR FOLDER makes FOLDER a checkout of its own: the Makefile,
# scripts/ and .ci/ of SOURCE_DIR, and a small project in place of the game's, which
# installs two files with spaces in their names (the array `installed`, relative to the
# prefix) and builds in no time. Its build folders are its own, since their CMake caches
# name it as their source. committedCheckout SOURCE_DIR FOLDER makes it a git repository
# too, with one commit.
throwawayCheckout() {
    local source=$1 checkout=$2
    mkdir -p "$checkout"
    cp -R "$source/Makefile" "$source/scripts" "$source/.ci" "$checkout/"
    cat >"$checkout/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(install_fixture NONE)
file(WRITE "${CMAKE_BINARY_DIR}/tile  slide" "#!/bin/sh\n")
file(WRITE "${CMAKE_BINARY_DIR}/a page.6" ".TH A 6\n")
install(PROGRAMS "${CMAKE_BINARY_DIR}/tile  slide" DESTINATION bin)
install(FILES "${CMAKE_BINARY_DIR}/a page.6" DESTINATION "share/man/man 6")
EOF
}
committedCheckout() {
    local checkout=$2
    throwawayCheckout "$@"
    git -C "$checkout" init -q
    git -C "$checkout" add -A
    git -C "$checkout" -c user.name=test -c user.email=test@invalid commit -q -m "the fixture"
}
# shellcheck disable=SC2034 # read by the scripts that source this one
installed=("bin/tile  slide" "share/man/man 6/a page.6")
