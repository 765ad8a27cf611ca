#!/usr/bin/env bash
# Writes the release tarball NAME.tar.gz: the files of the source tree that this script is
# in (see sourceTreeFiles in common.sh), all under one folder NAME/, and .source-date-epoch,
# which holds SOURCE_DATE_EPOCH for the builds made from it where there is no commit to take
# it from, and .tileslide-source-files, the tarball's files, each ended by a NUL byte, by
# which check-build-folders.sh knows the folders of the source where there is no git. It is reproducible: the same tree and SOURCE_DATE_EPOCH give the same bytes,
# whatever the path, the umask, the user or the time zone. The names are sorted, owner and
# group are 0, every time stamp is SOURCE_DATE_EPOCH, a mode is 0644 or, for a folder or an
# executable, 0755, and gzip records no name and no time.
#
#   SOURCE_DATE_EPOCH=SECONDS scripts/make-dist.sh OUTPUT_DIR/NAME.tar.gz
#
# From a checkout with uncommitted changes, the tarball has them too, and it says so.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

[[ $# -eq 1 && $1 == *.tar.gz ]] || usage "OUTPUT_DIR/NAME.tar.gz"
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] ||
    die "SOURCE_DATE_EPOCH is not a number of seconds: '${SOURCE_DATE_EPOCH:-}'"
tarball=$1
name=$(basename "$tarball" .tar.gz)
project=$(dirname "$0")/..

if isOwnCheckout "$project" &&
    [[ -n $(git -C "$project" status --porcelain --untracked-files=no) ]]; then
    echo "$(basename "$0"): the work tree has uncommitted changes: they are in $tarball," \
        "which no commit gives"
fi

stage=$(mktemp -d "${TMPDIR:-/tmp}/tileslide-dist.XXXXXX")
trap 'chmod -R u+w -- "$stage"; rm -rf -- "$stage"' EXIT
copySourceTree "$project" "$stage/$name"
# The copy of a read-only tree, such as the unpacked tarball that distcheck.sh checks, is
# read-only too, and would refuse the file added to it; the tarball's own modes are set
# below, whatever the copy's.
chmod -R u+w -- "$stage/$name"
echo "$SOURCE_DATE_EPOCH" >"$stage/$name/.source-date-epoch"
# The list names itself, so that the tarball packed again from its tree lists the same.
: >"$stage/$name/.tileslide-source-files"
(cd "$stage/$name" && find . ! -type d -printf '%P\0' | LC_ALL=C sort -z) >"$stage/files"
mv -f "$stage/files" "$stage/$name/.tileslide-source-files"

mkdir -p "$(dirname "$tarball")"
# Written beside the tarball and moved into place, so that a failure leaves no half of one.
tar -C "$stage" --create --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --mode='u=rwX,go=rX' --file=- "$name" |
    gzip -9 --no-name >"$stage/$name.tar.gz"
mv -f "$stage/$name.tar.gz" "$tarball"
echo "== $tarball: $(sha256sum <"$tarball" | cut -d ' ' -f 1)"
