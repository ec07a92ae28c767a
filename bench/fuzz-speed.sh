#!/usr/bin/env bash
# The fuzz-speed benchmark: runs the mp3 and aac fuzz targets for the same time on seeds of the
# same kind, real files of 100 to 300 KB made here with lame, mutagen and ffmpeg, and prints
# executions per second for each. The mp3 target should keep at least half the aac target's pace.
# Usage: bench/fuzz-speed.sh [seconds-per-target]   (fuzz targets from tools/run-fuzzers' build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build/fuzz
seeds=build/fuzz-speed-seeds

tools/install-deps lame ffmpeg sox python3-mutagen
if [ ! -x "$build/fuzz/mp3_fuzzer" ] || [ ! -x "$build/fuzz/aac_fuzzer" ]; then
  tools/run-fuzzers 1 >/dev/null
fi

if [ ! -f "$seeds/.complete" ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds/mp3" "$seeds/aac" "$seeds/wav"
  for s in 8 12 16; do
    sox -R -D -n -r 44100 -c 2 -b 16 "$seeds/wav/$s.wav" synth "$s" sine 200-6000 sine 6000-200 vol 0.5
    # 128 kbit/s CBR and -V 0 VBR: 100 to 300 KB.
    lame --quiet -b 128 "$seeds/wav/$s.wav" "$seeds/mp3/cbr-$s.mp3"
    lame --quiet -V 0 "$seeds/wav/$s.wav" "$seeds/mp3/vbr-$s.mp3"
    ffmpeg -nostdin -loglevel error -y -i "$seeds/wav/$s.wav" -c:a aac -b:a 128k "$seeds/aac/aac-$s.m4a"
    ffmpeg -nostdin -loglevel error -y -i "$seeds/wav/$s.wav" -c:a aac -b:a 96k -movflags +faststart \
      "$seeds/aac/faststart-$s.m4a"
  done
  # The same tags on both kinds, so neither target reads more text than the other.
  /usr/bin/python3 - "$seeds" <<'PY'
import glob, sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, COMM, TRCK
from mutagen.mp4 import MP4
for path in glob.glob(f"{sys.argv[1]}/mp3/*.mp3"):
    tags = ID3()
    for frame in (TIT2(encoding=1, text="Café Noir"), TPE1(encoding=3, text="Zoë Müller"),
                  TALB(encoding=0, text="Album"), TRCK(encoding=0, text="3/12"),
                  COMM(encoding=1, lang="eng", desc="", text="A comment")):
        tags.add(frame)
    tags.save(path, v2_version=3 if "cbr" in path else 4)
for path in glob.glob(f"{sys.argv[1]}/aac/*.m4a"):
    f = MP4(path)
    f.update({"\xa9nam": "Café Noir", "\xa9ART": "Zoë Müller", "\xa9alb": "Album",
              "\xa9cmt": "A comment", "trkn": [(3, 12)]})
    f.save()
PY
  touch "$seeds/.complete"
fi

for reader in mp3 aac; do
  corpus=$(mktemp -d)
  for file in "$seeds/$reader"/*; do { printf '\0'; cat "$file"; } >"$corpus/$(basename "$file")"; done
  log=$(mktemp)
  "$build/fuzz/${reader}_fuzzer" -max_total_time="$seconds" -max_len=300000 -seed=1 \
    -dict="fuzz/dictionaries/$reader.dict" -print_final_stats=1 "$corpus" >"$log" 2>&1
  echo "$reader: $(awk -F: '/^stat::average_exec_per_sec/ {gsub(/ /, "", $NF); print $NF}' "$log") exec/s" \
    "($(du -cb "$seeds/$reader"/* | tail -1 | cut -f1) bytes of seeds, ${seconds}s)"
  rm -rf "$corpus" "$log"
done
