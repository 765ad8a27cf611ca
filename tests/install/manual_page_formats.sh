#!/usr/bin/env bash
# Checks that groff formats a manual page without a single warning.
#
#   manual_page_formats.sh PAGE
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib/failures.sh
source "$(dirname "$0")/../lib/failures.sh"
(($# == 1)) || usage "PAGE"
page=$1

warnings=$(groff -ww -z -man "$page" 2>&1) || {
    echo "groff cannot format $page: $warnings"
    exit 1
}
[[ -z $warnings ]] || {
    echo "groff warns about $page: $warnings"
    exit 1
}
