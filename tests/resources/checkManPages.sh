#!/usr/bin/env bash
# The manual pages format without a warning from man and groff, as lintian checks them.
# Usage: checkManPages.sh PAGE...
set -euo pipefail
. "$(dirname "$0")/testTools.sh"
need man man-db
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  LC_ALL=C.UTF-8 man -l "$page" | grep -q '^EXIT STATUS' || fail "$page has no EXIT STATUS section"
done
echo "manual pages format cleanly"
