#!/usr/bin/env bash
# Checks that the project states one version everywhere it states one: CMakeLists.txt's
# project(), the newest entry of packaging/changelog (without a Debian revision), the .TH
# line of both manual pages and the newest release of the AppStream metadata. Then checks
# that the comparison itself rejects a tree where any one of them differs, on copies.
#
#   one_version.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "SOURCE_DIR"
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each file that states the version, relative to the source folder.
versionFiles=(CMakeLists.txt packaging/changelog doc/tileslide.6 doc/tileslide-xterm.6
    desktop/org.example.tileslide.metainfo.xml)

# Prints the version that FILE of the tree TREE states; nothing when it states none.
versionIn() {
    local tree=$1 file=$2
    case $file in
        CMakeLists.txt)
            sed -n 's/^project(tileslide VERSION \([^ )]*\).*/\1/p' "$tree/$file" | head -n 1
            ;;
        packaging/changelog)
            # The first line is the newest entry: the upstream version, without an epoch
            # or a Debian revision.
            sed -n '1s/^tileslide (\([^)]*\)).*/\1/p' "$tree/$file" | sed 's/^[0-9]*://; s/-[^-]*$//'
            ;;
        doc/*.6)
            sed -n 's/^\.TH .* "tileslide \([^"]*\)".*/\1/p' "$tree/$file" | head -n 1
            ;;
        *.metainfo.xml)
            grep -o '<release [^>]*version="[^"]*"' "$tree/$file" |
                sed 's/.*version="\([^"]*\)"/\1/' | sort -V | tail -n 1
            ;;
    esac
}

# Succeeds when every file of TREE states the same version; otherwise says what each
# states, in `report`.
statesOneVersion() {
    local tree=$1 file version first='' agree=0
    report=
    for file in "${versionFiles[@]}"; do
        version=$(versionIn "$tree" "$file")
        report+="  $file: ${version:-no version}"$'\n'
        if [[ -z $version ]]; then
            agree=1
        elif [[ -z $first ]]; then
            first=$version
        elif [[ $version != "$first" ]]; then
            agree=1
        fi
    done
    return "$agree"
}

if ! statesOneVersion "$source"; then
    fail "the project states more than one version:"
    printf '%s' "$report"
fi

# A copy of the files in which FILE alone says 0.0.1 where the others say theirs, or says
# none at all: each must be rejected.
version=$(versionIn "$source" CMakeLists.txt)
for file in "${versionFiles[@]}"; do
    for change in "0.0.1" ""; do
        copy=$tmp/copy
        rm -rf "$copy"
        for each in "${versionFiles[@]}"; do
            mkdir -p "$(dirname "$copy/$each")"
            cp "$source/$each" "$copy/$each"
        done
        sed -i "s/${version//./\\.}/$change/g" "$copy/$file"
        if statesOneVersion "$copy"; then
            fail "with $file changed to say \"${change:-no version}\", the check passes:"
            printf '%s' "$report"
        fi
    done
done

endChecks "one version: $version everywhere, and a copy that differs in any one file is rejected"
