#!/usr/bin/env bash
# Runs a test on a headless Wayland compositor of its own, with a session bus of its own:
#   withWaylandCompositor.sh sway TEST...    sway, which offers zwlr_data_control_manager_v1
#   withWaylandCompositor.sh weston TEST...  weston, which offers no data-control protocol
# Without the tools the test is skipped (77), except in CI, where a missing tool is a failure. A
# compositor that cannot start here (no headless backend, no shared memory) skips the test, saying
# why, in CI too.
set -u
compositor=$1
shift
missing=()
tools=(dbus-run-session wl-copy wl-paste)
[ "$compositor" = sway ] && tools+=(sway swaymsg wtype)
[ "$compositor" = weston ] && tools+=(weston)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -n 1)
[ -n "$plugin" ] || missing+=("Qt's Wayland platform (qt6-wayland)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "withWaylandCompositor: missing ${missing[*]}" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

runtime=$(mktemp -d /tmp/tunewell-wayland.XXXXXX)
chmod 755 "$runtime"
log=$runtime/compositor.log
socket=tunewell-test
# The compositor's runtime folder belongs to the user it runs as; sway will not run as root.
as=()
owner=$(id -un)
if [ "$compositor" = sway ] && [ "$(id -u)" -eq 0 ]; then
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  owner=nobody
fi
mkdir "$runtime/run"
chown "$owner" "$runtime/run"
chmod 700 "$runtime/run"

case "$compositor" in
  sway)
    printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x1024\n' >"$runtime/sway.config"
    chmod 644 "$runtime/sway.config"
    "${as[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime/run" WLR_BACKENDS=headless \
      WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway --config "$runtime/sway.config" >"$log" 2>&1 &
    ;;
  weston)
    env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime/run" \
      weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$log" 2>&1 &
    ;;
  *)
    echo "withWaylandCompositor: no such compositor: $compositor" >&2
    exit 2
    ;;
esac
server=$!
keyboard=
cleanup() {
  [ -n "$keyboard" ] && kill "$keyboard" 2>/dev/null
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

display=
for _ in $(seq 100); do
  kill -0 "$server" 2>/dev/null || break
  display=$(cd "$runtime/run" && for s in wayland-* "$socket"; do [ -S "$s" ] && echo "$s" && break; done)
  [ -n "$display" ] && break
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "withWaylandCompositor: SKIPPED: $compositor could not start a headless session here:" >&2
  tail -n 5 "$log" >&2
  exit 77
fi

# The clients' runtime folder is their own; the compositor's socket is named by its path.
mkdir -m 700 "$runtime/client"
export XDG_RUNTIME_DIR=$runtime/client WAYLAND_DISPLAY=$runtime/run/$display QT_QPA_PLATFORM=wayland
unset DISPLAY WAYLAND_SOCKET
if [ "$compositor" = sway ]; then
  for _ in $(seq 100); do
    SWAYSOCK=$(find "$runtime/run" -name 'sway-ipc.*.sock' | head -n 1)
    [ -n "$SWAYSOCK" ] && break
    sleep 0.05
  done
  export SWAYSOCK
  # A headless seat has no keyboard: without one no window gets focus, nor the input serial that a
  # copy needs. wtype's virtual keyboard stays while it sleeps.
  wtype -s 86400000 &
  keyboard=$!
  for _ in $(seq 100); do
    swaymsg -t get_seats | grep -q '"capabilities": [1-9]' && break
    sleep 0.05
  done
fi
dbus-run-session -- "$@"
