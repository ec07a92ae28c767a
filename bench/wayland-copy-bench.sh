#!/usr/bin/env bash
# Times Copied files on Wayland as a user meets it: the window on workspace 1, the focus on an
# empty workspace, files copied with wl-copy. Prints how soon each copy shows in the window's
# title (the median and the slowest of 20) and the CPU the window costs while it follows the
# clipboard idle for 20 s.
# Usage: tests/app/withWaylandCompositor.sh sway bench/wayland-copy-bench.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
tunewell=$build/src/app/tunewell
fixtures=$here/../tests/fixtures
config=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$config"' EXIT
export XDG_CONFIG_HOME=$config
mkdir -p "$config/tunewell"
printf '[General]\nsyncKindDefaultKey=5\nfinderSync=1\n' > "$config/tunewell/tunewell.conf"

"$tunewell" >/dev/null 2>&1 &
app=$!
title() { swaymsg -t get_tree | grep -o '"name": "Tunewell[^"]*"' | head -n 1; }
until [ -n "$(title)" ]; do sleep 0.05; done
swaymsg workspace 2 >/dev/null

names=(moov-first.m4a stereo-16bit.aiff pcm-16bit-stereo.wav)
latencies=()
for i in $(seq 0 19); do
  name=${names[$((i % 3))]}
  # Out of step with the window's ticks, as a person copies.
  sleep "0.$(printf '%03d' $((RANDOM % 200)))"
  start=$(date +%s%N)
  wl-copy "$fixtures/$name"
  until title | grep -qF "$name"; do sleep 0.005; done
  end=$(date +%s%N)
  latencies+=($(( (end - start) / 1000000 )))
done
sorted=$(printf '%s\n' "${latencies[@]}" | sort -n)
echo "copy to the window's title, without focus: median $(sed -n 10p <<<"$sorted") ms, slowest $(tail -n 1 <<<"$sorted") ms (20 copies; the window looks every 200 ms)"

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
before=$(ticks)
sleep 20
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "CPU while following the clipboard idle: $(( (after - before) * 1000 / hz )) ms in 20 s"
