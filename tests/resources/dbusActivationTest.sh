#!/usr/bin/env bash
# D-Bus activation from an installed tree: on a private session bus that knows only the installed
# service file, a call to org.tunewell.Tunewell starts `PREFIX/bin/tunewell --service`, which
# takes the name and answers the org.freedesktop.Application calls that the desktop makes.
# Usage: dbusActivationTest.sh BUILD-FOLDER WINDOW   (WINDOW: 1 when the window is built)
set -euo pipefail
here=$(dirname "$0")
. "$here/testTools.sh"

if [ "${1:-}" = --inside ]; then
  prefix=$2
  bus() { gdbus call --session --timeout 10 "$@"; }
  daemon() { bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "org.freedesktop.DBus.$1" "${@:2}"; }
  app() { bus --dest org.tunewell.Tunewell --object-path /org/tunewell/Tunewell --method "org.freedesktop.Application.$1" "${@:2}"; }
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT

  [ "$(daemon NameHasOwner org.tunewell.Tunewell)" = "(false,)" ] || fail "the name is taken before activation"
  app Activate '{}' >/dev/null || fail "Activate did not start the service"
  pid=$(daemon GetConnectionUnixProcessID org.tunewell.Tunewell | sed -E 's/^\(uint32 ([0-9]+),\)$/\1/')
  [[ $pid =~ ^[0-9]+$ ]] || fail "no process owns the name"
  started=$(tr '\0' ' ' <"/proc/$pid/cmdline")
  [ "$started" = "$prefix/bin/tunewell --service " ] || fail "activation started [$started]"
  app ActivateAction open-text "[<'/nowhere/song.mp3'>]" '{}' >/dev/null || fail "ActivateAction open-text failed"
  app Open "['file:///nowhere/other.mp3']" '{}' >/dev/null || fail "Open failed"
  [ "$(daemon GetConnectionUnixProcessID org.tunewell.Tunewell)" = "(uint32 $pid,)" ] || fail "another process took the name"
  echo "D-Bus activation starts the installed window"
  exit 0
fi

build=$1 window=$2
[ "$window" = 1 ] || { echo "SKIP: the window is not built"; exit 77; }
need dbus-run-session dbus-daemon
need gdbus libglib2.0-bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
# The private bus finds services only under XDG_DATA_DIRS; the window runs without a display.
XDG_DATA_DIRS=$prefix/share XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- "$0" --inside "$prefix" </dev/null
