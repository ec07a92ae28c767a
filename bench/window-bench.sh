#!/usr/bin/env bash
# Times the window program as a whole: start-up to the window shown, and the CPU an idle window
# costs while it follows a player for 30 s. How soon a new track is shown: window_bench.
# Usage: bench/window-bench.sh [build folder]   (run it under xvfb-run -a dbus-run-session --)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
tunewell=$build/src/app/tunewell
fixtures=$here/../tests/fixtures
player=$here/../tests/app/fakeMprisPlayer.py
config=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config
mkdir -p "$config/tunewell"
printf '[General]\nsyncKindDefaultKey=7\n' > "$config/tunewell/tunewell.conf"

# Start-up: the screenshot run waits 600 ms for the window to settle before it grabs it.
start=$(date +%s%N)
"$tunewell" --screenshot "$config/shot.png" "$fixtures/moov-first.m4a" >/dev/null 2>&1
end=$(date +%s%N)
echo "start-up to the window shown: $(( (end - start) / 1000000 - 600 )) ms"

/usr/bin/python3 "$player" Bench --url "file://$fixtures/moov-first.m4a" > "$config/player.out" &
until grep -q ready "$config/player.out" 2>/dev/null; do sleep 0.05; done
"$tunewell" >/dev/null 2>&1 &
app=$!
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
before=$(ticks)
sleep 30
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "idle, following a player: %.2f%% of a core (%.2f s of CPU in 30 s)\n", 100 * t / hz / 30, t / hz }'
