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
[ -x "$root/bin/tunewell-info" ] || fail "not executable: bin/tunewell-info"
gzip -t "$root/share/man/man1/tunewell-info.1.gz" || fail "tunewell-info.1.gz is not gzip"
if [ "$window" != 1 ]; then
  [ ! -e "$root/share/applications" ] || fail "a desktop entry without the window"
  echo "the install tree is complete, without the window"
  exit 0
fi

[ -x "$root/share/tunewell/file-manager/nautilus-show-in-tunewell" ] || fail "the Nautilus script is not executable"
gzip -t "$root/share/man/man1/tunewell.1.gz" || fail "tunewell.1.gz is not gzip"
service=$root/share/dbus-1/services/org.tunewell.Tunewell.service
grep -qx "Name=org.tunewell.Tunewell" "$service" || fail "the service file names another bus name"
grep -qx "Exec=$prefix/bin/tunewell --service" "$service" || fail "the service file names the wrong binary: $(grep Exec "$service")"
echo "the install tree is complete"
