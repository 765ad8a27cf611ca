# shellcheck shell=bash
# make as a user types it, for the shell tests that run the Makefile; sourced, not run.
#
# The make that runs a test passes its own flags down, and its command line's variables
# too, in the environment: `make test BUILD_DIR='a b'`, or distcheck's build folders, would
# become the test's; so would a user's own exported BUILD_DIR or PREFIX. A test runs make
# without any of them, and gives what it means on make's command line.

# Those settings: `unset "${makeSettings[@]}"` leaves them out of the whole test, where the
# program under test runs make itself.
makeSettings=(MAKEFLAGS MFLAGS MAKELEVEL BUILD_DIR SANITIZE_DIR CLANG_DIR PACKAGE_DIR
    CI_LOGS_DIR CI_PACKAGE_DIR PREFIX prefix DESTDIR NO_SETUP)

# env's arguments that leave them out of one command: `env "${withoutMakeSettings[@]}" ...`.
withoutMakeSettings=()
for setting in "${makeSettings[@]}"; do
    withoutMakeSettings+=(-u "$setting")
done
unset setting

# plainMake ARGUMENT...: make with the environment less those settings.
plainMake() {
    env "${withoutMakeSettings[@]}" make --no-print-directory "$@"
}
