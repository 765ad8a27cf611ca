#!/usr/bin/env bash
# make distcheck typed at a prompt, in throwaway checkouts of a small project (see
# tests/lib/throwaway-checkout.sh) with the project's own Makefile and scripts, and
# CMake and CTest for real: it passes on a sound project, every build of whose unpacked
# tarball stays out of that read-only source, and it fails, saying why, on a project whose
# tests fail. Either way, it writes nothing into the checkout. Root writes into the
# read-only source despite its modes, and so never meets what they refuse a contributor:
# as root, the test types make distcheck as the user nobody.
#
#   make_distcheck.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "SOURCE_DIR"
source=$1
# shellcheck source=SCRIPTDIR/../lib/throwaway-checkout.sh
source "$(dirname "$0")/../lib/throwaway-checkout.sh"
# shellcheck source=SCRIPTDIR/../lib/plain-make.sh
source "$(dirname "$0")/../lib/plain-make.sh"

work=$(mktemp -d)
trap 'chmod -R u+w -- "$work"; rm -rf -- "$work"' EXIT
# The checkouts, their build folders and the check's scratch folder, in a folder with a space.
space="$work/the user folder"
export TMPDIR=$space/tmp
mkdir -p "$TMPDIR"

asUser=()
if (($(id -u) == 0)); then
    chmod 0755 "$work"
    if setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$source/Makefile" \
        2>/dev/null; then
        asUser=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$space")
        chown -R nobody "$space"
    else
        echo "the user nobody cannot read $source: make distcheck is typed as root alone"
    fi
fi

# checkoutWith FAULT: a committed checkout of the small project, with a test that fails
# when FAULT is failing-test, and with nothing wrong when it is none.
checkoutWith() {
    local checkout="$space/checkout with $1"
    committedCheckout "$source" "$checkout"
    if [[ $1 == failing-test ]]; then
        cat >>"$checkout/CMakeLists.txt" <<'EOF'
enable_testing()
add_test(NAME fails COMMAND "${CMAKE_COMMAND}" -E false)
EOF
        git -C "$checkout" -c user.name=test -c user.email=test@invalid commit -q -a \
            -m "a failing test"
    fi
    if ((${#asUser[@]} > 0)); then
        chown -R nobody "$checkout"
    fi
    echo "$checkout"
}

# The fault | what make distcheck must fail saying, nothing for a pass.
cases=(
    "none|"
    "failing-test|distcheck.sh: make check failed in the unpacked tarball"
)
for case in "${cases[@]}"; do
    IFS='|' read -r fault reason <<<"$case"
    what="make distcheck of a project with the fault $fault"
    checkout=$(checkoutWith "$fault")
    status=0
    output=$("${asUser[@]}" env "${withoutMakeSettings[@]}" make --no-print-directory \
        -C "$checkout" distcheck NO_SETUP=1 JOBS=2 BUILD_DIR="$space/build of $fault" 2>&1) ||
        status=$?
    if [[ -z $reason ]]; then
        ((status == 0)) || fail "$what: failed, with this said:"$'\n'"$(tail -n 20 <<<"$output")"
    elif ((status == 0)); then
        fail "$what: passed, not failed saying \"$reason\":"$'\n'"$(tail -n 5 <<<"$output")"
    elif ! grep -qF "$reason" <<<"$output"; then
        fail "$what: failed, but not saying \"$reason\":"$'\n'"$(tail -n 5 <<<"$output")"
    fi
    written=$("${asUser[@]}" git -C "$checkout" status --porcelain --ignored)
    [[ -z $written ]] || fail "$what: it wrote into the checkout: $(xargs <<<"$written")"
done

endChecks "make distcheck: a sound project passes, one whose tests fail fails it"
