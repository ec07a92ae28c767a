#!/usr/bin/env bash
# The library benchmark: makes a music library built like a real one (bench/makeLibrary.py, 2000
# files unless told otherwise) and measures, in one run, tunewell-info --json -r against two
# yardsticks: the floor (bench/floorReader.cpp: open, fstat, 4 KiB read at each end, close, no
# parsing) and a minimal reader on TagLib (bench/taglibReader.cpp; never linked into Tunewell),
# each on one thread and on all cores (the yardsticks with as many threads in one process): files
# per second and the fraction of the floor's with as many threads, with a warm page cache and
# with every file out of it before each run, bytes read and system calls per file (the walk
# included), and peak memory.
# Warm: each file's first 1 MiB and last 256 KiB, all that any of the readers touches, are read into
# the page cache before each run. Cold: the page cache is dropped before each run (as root; else
# every file of the library is evicted with posix_fadvise DONTNEED).
# Usage: bench/library-bench.sh [library-folder] [file-count]
#        TUNEWELL_BENCH_MIX=classic bench/library-bench.sh ...   (the mix of MP3, m4a, WAV and
#                                          AIFF alone; the default mix adds FLAC, Opus and Vorbis)
#        TUNEWELL_BENCH_SIZES=real bench/library-bench.sh ...    (files of real tracks' sizes,
#                                          3-10 MB and 20-40 MB for FLAC, WAV, AIFF, grown by holes)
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
sizes=${TUNEWELL_BENCH_SIZES:-small}
suffix=$mix
[ "$sizes" = small ] || suffix=$mix-$sizes
library=${1:-/tmp/tunewell-bench-library-$suffix}
count=${2:-2000}
[ "$smoke" -eq 1 ] && library=$(mktemp -d) && count=40
build=build/bench-release${TUNEWELL_BENCH_CMAKE_ARGS:+-custom}  # other options, another build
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
  # TUNEWELL_BENCH_CMAKE_ARGS: more options for this build, such as -DTUNEWELL_ANALYSIS=OFF.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUNEWELL_BUILD_TESTS=OFF ${TUNEWELL_BENCH_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j 8 --target tunewell-info >/dev/null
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

g++ -std=c++20 -O2 -o "$build/floor-reader" bench/floorReader.cpp -lpthread
cores=$(nproc)
names=() threads=() commands=()
add() { names+=("$1"); threads+=("$2"); commands+=("$3"); }
add "floor" 1 "$build/floor-reader -j 1 $library"
add "floor" "$cores" "$build/floor-reader -j $cores $library"
add "tunewell-info" 1 "$info --json -r -j 1 --no-progress $library"
add "tunewell-info" "$cores" "$info --json -r -j $cores --no-progress $library"
# The TagLib yardstick only where its headers are installed (install-deps above installs them).
if pkg-config --exists taglib 2>/dev/null &&
  g++ -std=c++20 -O2 -o "$build/taglib-reader" bench/taglibReader.cpp $(pkg-config --cflags --libs taglib) -lpthread; then
  add "TagLib" 1 "$build/taglib-reader -j 1 $library"
  add "TagLib" "$cores" "$build/taglib-reader -j $cores $library"
fi

# Dropping needs clean pages: what makeLibrary wrote goes to the disk first.
sync
helper=$(mktemp --suffix=.py)
cat >"$helper" <<'PY'
import os, sys
# Every file's head and tail read into the page cache (warm), or every file out of it (cold).
if sys.argv[1] == "cold":
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        sys.exit(0)
    except OSError:
        pass
for folder, _, names in os.walk(sys.argv[2]):
    for name in names:
        fd = os.open(os.path.join(folder, name), os.O_RDONLY)
        if sys.argv[1] == "cold":
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        else:
            size = os.fstat(fd).st_size
            os.pread(fd, 1 << 20, 0)
            os.pread(fd, 256 << 10, max(0, size - (256 << 10)))
        os.close(fd)
PY
evict="$python $helper cold $library"
warm="$python $helper warm $library"
if [ -w /proc/sys/vm/drop_caches ]; then coldHow="page cache dropped"; else coldHow="files evicted (fadvise)"; fi

results=$(mktemp)
cold=$(mktemp)
runs=()
for i in "${!names[@]}"; do runs+=(-n "${names[$i]} -j ${threads[$i]}" "${commands[$i]}"); done
hyperfine --warmup 2 --runs 20 --prepare "$warm" --export-json "$results" -N "${runs[@]}" >&2
hyperfine --runs 5 --prepare "$evict" --export-json "$cold" -N "${runs[@]}" >&2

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

measures=$(mktemp)
for i in "${!names[@]}"; do
  c=""; b=""
  if [ "${threads[$i]}" -eq 1 ]; then c=$(calls "${commands[$i]}"); b=$(bytes "${commands[$i]}"); fi
  echo "${c:-None} ${b:-None} $(peak "${commands[$i]}")" >>"$measures"
done

rows=()
for i in "${!names[@]}"; do rows+=("${names[$i]}@${threads[$i]}"); done
"$python" - "$results" "$cold" "$measures" "$files" "$mix" "$sizes" "$library" "$coldHow" "${rows[@]}" <<'PY'
import json, statistics, sys
results, cold, measures, files, mix, sizes, library, cold_how = sys.argv[1:9]
rows = [arg.rsplit("@", 1) for arg in sys.argv[9:]]
files = int(files)
warm = json.load(open(results))["results"]
chilled = json.load(open(cold))["results"]
measured = [line.split() for line in open(measures)]
def spread(r):
    times = sorted(r["times"])
    return "%.1f-%.1f" % (times[len(times) // 4] * 1000, times[3 * len(times) // 4] * 1000)
def like(name, threads):
    return [j for j, (n, t) in enumerate(rows) if n == name and t == threads]
print()
print("library: %d files (%s mix, %s sizes) in %s; warm: 20 runs, cold (%s): 5 runs" % (files, mix, sizes, library,
                                                                                          cold_how))
print("%-24s %9s %12s %7s %9s %7s %9s %9s %8s %10s" % ("", "warm f/s", "q1-q3 ms", "floor", "cold f/s", "floor",
      "vs TagLib", "KB read/f", "calls/f", "peak RSS"))
for i, (name, threads) in enumerate(rows):
    floor, taglib = like("floor", threads)[0], like("TagLib", threads)
    w, c = warm[i]["median"], chilled[i]["median"]
    versus = "%8.1fx" % (warm[taglib[0]]["median"] / w) if taglib else ""
    calls, read, peak = measured[i]
    print("%-24s %9.0f %12s %6.0f%% %9.0f %6.0f%% %9s %9s %8s %6s KiB" % ("%s -j %s" % (name, threads), files / w,
          spread(warm[i]), 100 * warm[floor]["median"] / w, files / c, 100 * chilled[floor]["median"] / c, versus,
          "%.1f" % (int(read) / files / 1000) if read != "None" else "",
          "%.1f" % (int(calls) / files) if calls != "None" else "", peak))
PY
rm -f "$results" "$results.strace" "$cold" "$helper" "$measures"
