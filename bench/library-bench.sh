#!/usr/bin/env bash
# The library benchmark: makes a music library from the fixtures (10000 files unless told
# otherwise) and measures, in one run, tunewell-info --json -r against a minimal reader on TagLib
# (the yardstick; never linked into Tunewell): files per second single-threaded and on all
# cores, system calls per file, and peak memory.
# Usage: bench/library-bench.sh [library-folder] [file-count]
set -euo pipefail
cd "$(dirname "$0")/.."
library=${1:-/tmp/tunewell-bench-library}
count=${2:-10000}
build=build/bench-release

tools/install-deps libtag1-dev python3-mutagen hyperfine strace time
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNEWELL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tunewell-info >/dev/null
g++ -std=c++20 -O2 -o "$build/taglib-reader" bench/taglibReader.cpp $(pkg-config --cflags --libs taglib)

if [ ! -f "$library/.complete-$count" ]; then
  /usr/bin/python3 bench/makeLibrary.py tests/fixtures "$library" "$count"
  touch "$library/.complete-$count"
fi
files=$(find "$library" -type f ! -name '.complete-*' | wc -l)
find "$library" -type f -print0 | xargs -0 cat >/dev/null  # a warm page cache for every contender

info="$build/src/cli/tunewell-info"
taglib="$build/taglib-reader"
one="$info --json -r -j 1 --no-progress $library"
all="$info --json -r --no-progress $library"
yard="$taglib $library"

results=$(mktemp)
hyperfine --warmup 2 --runs 10 --export-json "$results" -N \
  -n "tunewell-info -j 1" "$one" -n "tunewell-info -j $(nproc)" "$all" -n "taglib FileRef" "$yard" >&2

rate() { /usr/bin/python3 -c "import json,sys; r=json.load(open('$results'))['results']; \
  print('%.0f' % ($files / r[$1]['median']))"; }
one_rate=$(rate 0); all_rate=$(rate 1); yard_rate=$(rate 2)

strace -f -c -o "$results.strace" $one >/dev/null 2>&1 || true
one_calls=$(awk '$NF=="total" {print $4}' "$results.strace")
strace -f -c -o "$results.strace" $yard >/dev/null 2>&1 || true
yard_calls=$(awk '$NF=="total" {print $4}' "$results.strace")
peak() { /usr/bin/time -f '%M' $1 2>&1 >/dev/null | tail -1; }
one_peak=$(peak "$one"); all_peak=$(peak "$all"); yard_peak=$(peak "$yard")

/usr/bin/python3 - <<PY
files = $files
print()
print("library: %d files in $library" % files)
print("%-28s %10s %10s %14s %12s" % ("", "files/s", "vs TagLib", "syscalls/file", "peak RSS"))
print("%-28s %10d %9.1fx %14.1f %9d KiB" % ("tunewell-info -j 1", $one_rate, $one_rate / $yard_rate, $one_calls / files, $one_peak))
print("%-28s %10d %9.1fx %14s %9d KiB" % ("tunewell-info -j $(nproc)", $all_rate, $all_rate / $yard_rate, "", $all_peak))
print("%-28s %10d %9.1fx %14.1f %9d KiB" % ("taglib FileRef (1 thread)", $yard_rate, 1.0, $yard_calls / files, $yard_peak))
PY
rm -f "$results" "$results.strace"
