#!/usr/bin/env bash
# `cmake --install` puts every file in place under the prefix given at install time, also when
# staged with DESTDIR, and the D-Bus service file names the binary under that prefix (not under
# the configured one, not under DESTDIR).
# Usage: installTreeTest.sh BUILD-FOLDER WINDOW   (WINDOW: 1 when the window is built)
set -euo pipefail
here=$(dirname "$0")
. "$here/testTools.sh"
build=$1 window=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/tunewell-test
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root=$work/stage$prefix

while read -r path; do
  [ -f "$root/$path" ] || fail "not installed: $path"
done < <(installedFiles "$here/installed-files.txt" "$window")
for program in bin/tunewell-info share/tunewell/file-manager/nautilus-show-in-tunewell; do
  [ -x "$root/$program" ] || fail "not executable: $program"
done
for page in tunewell tunewell-info; do
  gzip -t "$root/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
done

service=$root/share/dbus-1/services/org.tunewell.Tunewell.service
grep -qx "Name=org.tunewell.Tunewell" "$service" || fail "the service file names another bus name"
grep -qx "Exec=$prefix/bin/tunewell --service" "$service" || fail "the service file names the wrong binary: $(grep Exec "$service")"
echo "the install tree is complete"
