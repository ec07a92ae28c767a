// The command line's ordered runner against a plain mutex queue: items per second for jobs of
// no work (the hand-over alone), of about 2 µs and of about 20 µs (a file's report with a warm
// page cache), handed out one by one or in batches of 16 (a folder's files), on 2 to 15 threads (one thread
// works inline in both).

#include "cli/orderedParallel.h"
#include "mutexOrderedQueue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kItems = 20000;

// About 1 ns a step: a chain of multiplications that the compiler cannot shorten.
uint64_t busyWork(uint64_t seed, int64_t steps)
{
    uint64_t value = seed | 1;
    for (int64_t i = 0; i < steps; ++i) value = value * 6364136223846793005u + 1442695040888963407u;
    return value;
}

struct Done {
    size_t index;
    uint64_t value;
};

struct Workload {
    unsigned threads;
    int64_t steps;
    size_t batch;
};

Workload workloadOf(const benchmark::State& state)
{
    return {static_cast<unsigned>(state.range(0)), state.range(1), static_cast<size_t>(state.range(2))};
}

template <class Runner> void measure(benchmark::State& state, Runner runner)
{
    const Workload load = workloadOf(state);
    for (auto _ : state) {
        size_t next = 0;
        uint64_t sum = 0;
        runner.template operator()<Done>(
            load.threads,
            [&](auto&& emit) {
                for (size_t i = 0; i < kItems; ++i)
                    if (!emit(size_t{i}, (i + 1) % load.batch != 0)) return;
            },
            [&](const size_t& i) {
                return Done{i, busyWork(i, load.steps)};
            },
            [](const size_t& i, const char*) {
                return Done{i, 0};
            },
            [&](Done&& done) {
                // A runner that delivers out of order is no contender.
                if (done.index != next++) std::abort();
                sum += done.value;
                return true;
            });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

void BM_RingRunner(benchmark::State& state)
{
    measure(state, []<class Result>(unsigned threads, auto produce, auto job, auto failed, auto deliver) {
        runInOrder<size_t, Result>(threads, produce, job, failed, deliver);
    });
}

void BM_MutexQueue(benchmark::State& state)
{
    measure(state, []<class Result>(unsigned threads, auto produce, auto job, auto failed, auto deliver) {
        runInOrderWithMutex<size_t, Result>(threads, produce, job, failed, deliver);
    });
}

// Threads, steps of work an item, items a batch.
void workloads(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"threads", "work", "batch"});
    for (const int64_t threads : {2, 4, 8, 15})
        for (const int64_t steps : {0, 2000, 20000})
            for (const int64_t batch : {1, 16}) bench->Args({threads, steps, batch});
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RingRunner)->Apply(workloads);
BENCHMARK(BM_MutexQueue)->Apply(workloads);

}  // namespace

BENCHMARK_MAIN();
