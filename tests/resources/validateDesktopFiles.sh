#!/usr/bin/env bash
# The desktop entry and the Dolphin service menu pass desktop-file-validate, and every MIME type
# they name is a type of shared-mime-info by its own name, not an alias (an alias is not matched
# by every desktop).
# Usage: validateDesktopFiles.sh DESKTOP-ENTRY SERVICE-MENU METAINFO
set -euo pipefail
. "$(dirname "$0")/testTools.sh"
entry=$1 menu=$2 metainfo=$3
need desktop-file-validate desktop-file-utils

desktop-file-validate "$entry" || fail "$entry does not validate"

# KDE's service menus are of Type=Service, which the validator knows only from older desktop
# entry rules: it refuses MimeType and Actions there. Any other finding is a fault.
report=$(desktop-file-validate "$menu" 2>&1 || true)
unexpected=$(grep -vE 'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"' <<<"$report" || true)
[ -z "$unexpected" ] || fail "$menu: $unexpected"
grep -q '^Type=Service$' "$menu" || fail "$menu is not a service menu"

mimeTypes() { sed -n 's/^MimeType=//p' "$1" | tr ';' '\n' | sed '/^$/d' | sort; }
types=/usr/share/mime/types
need update-mime-database shared-mime-info
[ -f "$types" ] || fail "$types is missing"
for file in "$entry" "$menu"; do
  [ -n "$(mimeTypes "$file")" ] || fail "$file names no MIME type"
  while read -r type; do
    grep -qxF "$type" "$types" || fail "$file: $type is not a type of shared-mime-info"
  done < <(mimeTypes "$file")
done

# The file manager, the software centre and the desktop entry offer the same types.
[ "$(mimeTypes "$entry")" = "$(mimeTypes "$menu")" ] || fail "the service menu's types differ from the desktop entry's"
need xmllint libxml2-utils
advertised=$(xmllint --xpath '//provides/mediatype/text()' "$metainfo" | sort)
[ "$(mimeTypes "$entry")" = "$advertised" ] || fail "the metainfo's media types differ from the desktop entry's"
echo "desktop files valid"
