#!/usr/bin/env bash
# Runs a test under an X server and a session bus of its own. The fake player needs Debian's
# python3 with its dbus and gi modules. Without the tools the test is
# skipped (77), except in CI, where a missing tool is a failure.
set -u
missing=()
for tool in xvfb-run xauth dbus-run-session xclip gdbus /usr/bin/python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
/usr/bin/python3 -c "import dbus, gi" 2>/dev/null || missing+=("python3-dbus or python3-gi")
if [ ${#missing[@]} -gt 0 ]; then
  echo "withDisplayAndBus: missing ${missing[*]}" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$@"
