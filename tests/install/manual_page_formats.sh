#!/usr/bin/env bash
# Checks that groff formats a manual page without a single warning.
#
#   manual_page_formats.sh PAGE
set -euo pipefail
page=${1:?usage: manual_page_formats.sh PAGE}

warnings=$(groff -ww -z -man "$page" 2>&1) || {
    echo "groff cannot format $page: $warnings"
    exit 1
}
[[ -z $warnings ]] || {
    echo "groff warns about $page: $warnings"
    exit 1
}
