#!/usr/bin/env bash
# Checks that the program records all four SFML modules it is linked against, including
# graphics and audio, which it calls nothing of.
set -u
program=${1:?usage: program_libraries.sh tileslide}
needed=$(readelf -d "$program" | grep NEEDED) || exit 1
failures=0
for module in window system graphics audio; do
    if ! grep -q "libsfml-$module\.so" <<<"$needed"; then
        echo "FAIL: $program does not record libsfml-$module"
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    exit 1
fi
echo "program: all four SFML modules recorded"
