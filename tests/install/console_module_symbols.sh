#!/usr/bin/env bash
# Checks the symbol contract of the delivered console object module: it defines the
# console controller and nothing of the game or the board, and takes the game, the
# console output and the keyboard query from whatever it is linked with.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "tileslide-console.o"
module=$1

defined=$(nm -C --defined-only "$module")
undefined=$(nm -C -u "$module")
undefinedMangled=$(nm -u "$module")

expect_defined() {
    grep -qF -- " T $1" <<<"$defined" || fail "$module does not define $1"
}

expect_undefined() {
    grep -qF -- "$1" <<<"$undefined" || fail "$module does not leave $1 to the linker"
}

expect_no_definition_of() {
    if grep -qE -- "$1" <<<"$defined"; then
        fail "$module defines something of $1:"
        grep -E -- "$1" <<<"$defined"
    fi
}

expect_defined "ConsoleController::ConsoleController()"
expect_defined "ConsoleController::~ConsoleController()"
expect_defined "ConsoleController::run()"
expect_defined "ConsoleController::waitArrowKeyPress()"

expect_no_definition_of "Game::"
expect_no_definition_of "Grid::"
expect_no_definition_of "sf::"

expect_undefined "Game::Game()"
expect_undefined "Game::~Game()"
expect_undefined "Game::popRandomNumber()"
expect_undefined "Game::coutGrid()"
expect_undefined "Game::isOver()"
expect_undefined "Game::swipe(kbdh::Direction)"
expect_undefined "sf::Keyboard::isKeyPressed(sf::Keyboard::Key)"
# The key query's linker name, the same whether SFML declares it in a class (SFML 2) or in a
# namespace (SFML 3): a program linked against either SFML resolves it.
grep -qw "_ZN2sf8Keyboard12isKeyPressedENS0_3KeyE" <<<"$undefinedMangled" ||
    fail "$module does not need _ZN2sf8Keyboard12isKeyPressedENS0_3KeyE"
expect_undefined "std::cout"
# An optimising build inlines std::endl into its two calls on the stream.
if ! grep -qF "std::endl<char, std::char_traits<char> >" <<<"$undefined"; then
    expect_undefined "std::ostream::put(char)"
    expect_undefined "std::ostream::flush()"
fi

endChecks "console object module: all symbol checks passed"
