#pragma once
// Runs a job for every index on several threads and hands the results over in index order, as
// soon as each is next in line. Workers claim indexes from a counter and publish into a ring of
// slots, so that the common path takes no lock; a worker waits only when it would run a whole
// ring ahead of the delivery, which keeps memory flat however many files a run has.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

template <class Result, class Job, class Deliver>
void runInOrder(size_t count, unsigned threads, Job job, Deliver deliver)
{
    if (threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) deliver(job(i));
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::atomic<bool> ready{false};
    };
    const size_t ringSize = std::max<size_t>(256, static_cast<size_t>(threads) * 64);
    const std::unique_ptr<Slot[]> ring(new Slot[ringSize]);
    std::atomic<size_t> nextToClaim{0};
    std::atomic<size_t> delivered{0};

    const auto work = [&] {
        for (;;) {
            const size_t index = nextToClaim.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            for (size_t done = delivered.load(std::memory_order_acquire); index >= done + ringSize;
                 done = delivered.load(std::memory_order_acquire))
                delivered.wait(done, std::memory_order_acquire);
            Slot& slot = ring[index % ringSize];
            slot.result.emplace(job(index));
            slot.ready.store(true, std::memory_order_release);
            slot.ready.notify_one();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = ring[i % ringSize];
        slot.ready.wait(false, std::memory_order_acquire);
        Result result = std::move(*slot.result);
        slot.result.reset();
        slot.ready.store(false, std::memory_order_relaxed);
        delivered.store(i + 1, std::memory_order_release);
        delivered.notify_all();
        deliver(std::move(result));
    }
    for (std::thread& worker : workers) worker.join();
}
