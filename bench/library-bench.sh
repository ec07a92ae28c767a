#!/usr/bin/env bash
# The library benchmark: makes a music library built like a real one (bench/makeLibrary.py, 2000
# files unless told otherwise) and measures, in one run, tunewell-info --json -r against a minimal
# reader on TagLib (the yardstick; never linked into Tunewell): files per second on one thread and
# on all cores with a warm page cache, the same with every file evicted from the page cache before
# each run (posix_fadvise DONTNEED, for both readers), bytes read and system calls per file (the
# walk included), and peak memory.
# Usage: bench/library-bench.sh [library-folder] [file-count]
#        TUNEWELL_BENCH_MIX=classic bench/library-bench.sh ...   (the mix of MP3, m4a, WAV and
#                                          AIFF alone; the default mix adds FLAC, Opus, Vorbis,
#                                          DSF, WavPack, Monkey's Audio, Matroska/WebM and WMA)
#        bench/library-bench.sh --smoke   (40 files read once, for CI: no figures; the binary
#                                          of $TUNEWELL_INFO_BINARY when set)
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
mix=${TUNEWELL_BENCH_MIX:-linux}
library=${1:-/tmp/tunewell-bench-library-$mix}
count=${2:-2000}
[ "$smoke" -eq 1 ] && library=$(mktemp -d) && count=40
build=build/bench-release
python=/usr/bin/python3  # the system's, which has mutagen

# makeLibrary.py runs wavpack and ffmpeg for the linux mix's WavPack, Matroska and WMA files.
if [ "$smoke" -eq 1 ]; then
  tools/install-deps python3-mutagen wavpack ffmpeg
else
  tools/install-deps libtag1-dev python3-mutagen wavpack ffmpeg hyperfine strace time
fi
if [ "$smoke" -eq 1 ] && [ -n "${TUNEWELL_INFO_BINARY:-}" ]; then
  info=$TUNEWELL_INFO_BINARY  # the build that CI has made already
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNEWELL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target tunewell-info >/dev/null
  info="$build/src/cli/tunewell-info"
fi

# A library made by another makeLibrary.py (another mix of formats) is made again.
made=".complete-$count-$mix-$(sha1sum bench/makeLibrary.py | cut -c1-12)"
if [ ! -f "$library/$made" ]; then
  "$python" bench/makeLibrary.py tests/fixtures "$library" "$count" "$mix"
  touch "$library/$made"
fi
files=$(find "$library" -type f ! -name '.complete-*' | wc -l)

if [ "$smoke" -eq 1 ]; then
  read=$("$info" --json -r --no-progress "$library" | grep -c '"read":true')
  rm -rf "$library"
  [ "$read" -eq "$files" ] || { echo "library-bench smoke: read $read of $files files" >&2; exit 1; }
  echo "library-bench smoke: read all $files files"
  exit 0
fi

g++ -std=c++20 -O2 -o "$build/taglib-reader" bench/taglibReader.cpp $(pkg-config --cflags --libs taglib)
taglib="$build/taglib-reader"
cores=$(nproc)
one="$info --json -r -j 1 --no-progress $library"
all="$info --json -r -j $cores --no-progress $library"
yard="$taglib $library"

# Evicting needs clean pages: what makeLibrary wrote goes to the disk first.
sync
helper=$(mktemp --suffix=.py)
cat >"$helper" <<'PY'
import os, sys
# Every file of the library out of the page cache (cold), or read once into it (warm).
for folder, _, names in os.walk(sys.argv[2]):
    for name in names:
        fd = os.open(os.path.join(folder, name), os.O_RDONLY)
        if sys.argv[1] == "cold":
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        else:
            while os.read(fd, 1 << 20):
                pass
        os.close(fd)
PY
evict="$python $helper cold $library"
warm="$python $helper warm $library"

results=$(mktemp)
cold=$(mktemp)
hyperfine --warmup 2 --runs 20 --prepare "$warm" --export-json "$results" -N \
  -n "tunewell-info -j 1" "$one" -n "tunewell-info -j $cores" "$all" -n "taglib FileRef" "$yard" >&2
hyperfine --runs 5 --prepare "$evict" --export-json "$cold" -N \
  -n "cold tunewell-info -j 1" "$one" -n "cold tunewell-info -j $cores" "$all" -n "cold taglib FileRef" "$yard" >&2

median() { "$python" -c "import json; print(json.load(open('$1'))['results'][$2]['median'])"; }

# System calls and the bytes that read calls returned, per process tree.
calls() {
  strace -f -c -o "$results.strace" $1 >/dev/null 2>&1 || true
  awk '$NF=="total" {print $4}' "$results.strace"
}
bytes() {
  strace -f -e trace=read,pread64,readv,preadv,preadv2 -o "$results.strace" $1 >/dev/null 2>&1 || true
  awk '/= [0-9]+$/ {sum += $NF} END {print sum + 0}' "$results.strace"
}
peak() { /usr/bin/time -f '%M' $1 2>&1 >/dev/null | tail -1; }

one_calls=$(calls "$one"); yard_calls=$(calls "$yard")
one_bytes=$(bytes "$one"); yard_bytes=$(bytes "$yard")
one_peak=$(peak "$one"); all_peak=$(peak "$all"); yard_peak=$(peak "$yard")

"$python" - <<PY
files = $files
warm = [$(median "$results" 0), $(median "$results" 1), $(median "$results" 2)]
cold = [$(median "$cold" 0), $(median "$cold" 1), $(median "$cold" 2)]
print()
print("library: %d files ($mix mix) in $library" % files)
print("%-26s %9s %9s %9s %9s %11s %10s %10s" % ("", "warm f/s", "vs TagLib", "cold f/s", "vs TagLib", "KB read/f", "calls/f", "peak RSS"))
rows = [("tunewell-info -j 1", 0, $one_bytes, $one_calls, $one_peak),
        ("tunewell-info -j $cores", 1, None, None, $all_peak),
        ("TagLib FileRef, 1 thread", 2, $yard_bytes, $yard_calls, $yard_peak)]
for name, i, read, calls, peak in rows:
    print("%-26s %9.0f %8.1fx %9.0f %8.1fx %11s %10s %7d KiB" % (name, files / warm[i], warm[2] / warm[i],
        files / cold[i], cold[2] / cold[i], "%.1f" % (read / files / 1000) if read is not None else "",
        "%.1f" % (calls / files) if calls is not None else "", peak))
PY
rm -f "$results" "$results.strace" "$cold" "$helper"
