#!/usr/bin/env bash
# Runs a test under an X server, a session bus and an accessibility bus of its own. The fake
# player needs Debian's python3 with its dbus and gi modules, the screen-reader test pyatspi.
# Without the tools the test is skipped (77), except in CI, where a missing tool is a failure.
set -u
missing=()
launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run xauth dbus-run-session xclip xprop gdbus /usr/bin/python3 "$launcher"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
/usr/bin/python3 -c "import dbus, gi" 2>/dev/null || missing+=("python3-dbus or python3-gi")
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || missing+=("python3-pyatspi")
if [ ${#missing[@]} -gt 0 ]; then
  echo "withDisplayAndBus: missing ${missing[*]}" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
export QT_QPA_PLATFORM=xcb
# The accessibility bus is up before the test starts, so that Qt finds it at once.
inSession='
  "$0" --launch-immediately &
  launcher=$!
  for _ in $(seq 50); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  "$@"
  status=$?
  kill "$launcher" 2>/dev/null
  exit "$status"'
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c "$inSession" "$launcher" "$@"
