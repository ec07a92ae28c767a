#!/usr/bin/env bash
# The bundled help pages (one per language) and the XML files are well-formed; each help page is self-contained (the
# help window loads nothing from outside), its links inside the page lead somewhere, it keeps the
# place for the online-help link, and it and the manual page describe every setting.
# Usage: checkHelpPage.sh RESOURCES-FOLDER
set -euo pipefail
. "$(dirname "$0")/testTools.sh"
resources=$1
manual=$resources/tunewell.1
need xmllint libxml2-utils

helpPages=("$resources"/help/help*.html)
for file in "${helpPages[@]}" "$resources/help/help.qrc" "$resources/org.tunewell.Tunewell.metainfo.xml" \
  "$resources/file-manager/tunewell-uca.xml" "$resources/icons/org.tunewell.Tunewell.svg"; do
  xmllint --noout "$file" || fail "$file is not well-formed"
done

# Every file the resource list names exists beside it.
while read -r listed; do
  [ -f "$resources/help/$listed" ] || fail "help.qrc lists $listed, which does not exist"
done < <(xmllint --xpath '//qresource[@prefix="/help"]/file/text()' "$resources/help/help.qrc")

# Each language's page.
for help in "${helpPages[@]}"; do
  [ "$(grep -c '<!-- online-help -->' "$help")" -eq 1 ] || fail "$help has not exactly one <!-- online-help --> place"
  ! grep -qiE '<script|<link|<iframe|<img|src=|@import|url\(' "$help" || fail "$help loads something from outside"

  targets=$(xmllint --xpath '//@id | //@name' "$help" 2>/dev/null | sed -E 's/ *(id|name)="([^"]*)"/\2\n/g')
  while read -r anchor; do
    grep -qxF "$anchor" <<<"$targets" || fail "$help links to #$anchor, which it does not hold"
  done < <(grep -oE 'href="#[^"]*"' "$help" | sed -E 's/href="#(.*)"/\1/')
done

# The tags of the manual page's SETTINGS section, one word each.
manualKeys=$(awk '/^\.SH / { inside = ($2 == "SETTINGS") } inside && /^\.BR? / { for (i = 2; i <= NF; i++) print $i }' "$manual" | tr -d '"')
keys=(syncKindDefaultKey finderSync player twitterHost makerHost donationHost donationButtonId
  applicationIdentifier editors/4D6564A8 editors/54616772 editors/69643378)
for key in "${keys[@]}"; do
  for help in "${helpPages[@]}"; do
    grep -qF "<code>$key</code></td>" "$help" || fail "$help: the settings table lacks $key"
  done
  grep -qxF "$key" <<<"$manualKeys" || fail "the manual page's settings lack $key"
done
echo "help page and XML files are sound"
