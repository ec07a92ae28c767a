// The read cache's hot path: a frame search probes four bytes at every position of a file, and
// tag readers make short reads inside the window.

#include "metadata/readCache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFileSize = 16u << 20;

// A 16 MiB file of random bytes in the temporary folder, removed at exit.
const std::string& benchFile()
{
    static const std::string path = [] {
        std::string name = "/tmp/tunewell-bench-XXXXXX";
        const int fd = mkstemp(name.data());
        std::vector<uint8_t> bytes(kFileSize);
        std::mt19937 random(42);
        for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        close(fd);
        std::atexit([] { std::remove(benchFile().c_str()); });
        return name;
    }();
    return path;
}

struct OpenCache {
    readCache cache;
    OpenCache()
    {
        const FSIORefNum fork = feOpenExistingDataFile(NMBStringFromFileSystemPath(benchFile()), 0);
        if (rcOpenCache(&cache, fork, kReaderCacheCapacity) != noErr) std::abort();
    }
};

// 4-byte probes one byte apart over the whole file: window hits plus one refill per window.
void BM_ForwardProbeScan(benchmark::State& state)
{
    OpenCache open;
    uint8_t probe[4];
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint64_t position = 0; position + 4 <= kFileSize; ++position) {
            rcReadFromCache(&open.cache, position, 4, probe);
            sum += probe[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize - 3));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_ForwardProbeScan)->Unit(benchmark::kMillisecond);

// A probe served from the window, the cost the frame search pays per byte of junk.
void BM_ProbeInWindow(benchmark::State& state)
{
    OpenCache open;
    uint8_t probe[4];
    uint64_t position = 0;
    for (auto _ : state) {
        rcReadFromCache(&open.cache, position, 4, probe);
        benchmark::DoNotOptimize(probe);
        position = (position + 1) & (kReaderCacheCapacity / 2 - 1);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ProbeInWindow);

// Random 10-byte reads inside the window, as tag readers make them.
void BM_RandomReadsInWindow(benchmark::State& state)
{
    OpenCache open;
    std::vector<uint32_t> positions(4096);
    std::mt19937 random(7);
    for (auto& position : positions) position = static_cast<uint32_t>(random() % (kReaderCacheCapacity - 10));
    uint8_t bytes[10];
    size_t i = 0;
    for (auto _ : state) {
        rcReadFromCache(&open.cache, positions[i], 10, bytes);
        benchmark::DoNotOptimize(bytes);
        i = (i + 1) & (positions.size() - 1);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RandomReadsInWindow);

}  // namespace

BENCHMARK_MAIN();
