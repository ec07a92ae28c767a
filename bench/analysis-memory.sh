#!/usr/bin/env bash
# Peak memory and time of tunewell-info --analyze with a spectrogram over a two-hour FLAC file
# (44.1 kHz, 16 bits, stereo: a tone over quiet pink noise, which FLAC packs to about 300 MB),
# made in a temporary folder and removed afterwards. The decoded audio is streamed: the peak
# stays far under 200 MB whatever the length.
# Usage: bench/analysis-memory.sh [tunewell-info]   (default: build/quick/src/cli/tunewell-info)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/quick/src/cli/tunewell-info}")
folder=$(mktemp -d /tmp/tunewell-analysis-memory-XXXXXX)
trap 'rm -rf "$folder"' EXIT

ffmpeg -nostdin -v error -f lavfi -i "sine=f=440:r=44100:d=7200" \
  -f lavfi -i "anoisesrc=c=pink:r=44100:a=0.02:d=7200" \
  -filter_complex "[0][1]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo" \
  -c:a flac -sample_fmt s16 "$folder/two-hours.flac"
/usr/bin/time -f "%M %e" -o "$folder/time" "$binary" --no-progress --analyze \
  --spectrogram "$folder/two-hours.png" "$folder/two-hours.flac" >"$folder/out"
read -r kilobytes seconds <"$folder/time"
grep -E '^(Verdict|Decoded):' "$folder/out"
echo "peak memory: $((kilobytes / 1024)) MB, $seconds s, $(awk -v s="$seconds" 'BEGIN { printf "%.0f", 7200 / s }')x real time"
