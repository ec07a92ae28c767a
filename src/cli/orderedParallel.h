#pragma once
// Runs a job for every index on several threads and hands the results over in index order, as
// soon as each is next in line. Results wait in a bounded window, so that memory stays flat
// however many files a run has.

#include <condition_variable>
#include <cstddef>
#include <mutex>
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
    const size_t window = static_cast<size_t>(threads) * 16;
    std::vector<std::optional<Result>> slots(window);
    std::mutex mutex;
    std::condition_variable resultReady;
    std::condition_variable slotFree;
    size_t nextToClaim = 0;
    size_t nextToDeliver = 0;

    const auto work = [&] {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                slotFree.wait(lock, [&] { return nextToClaim >= count || nextToClaim < nextToDeliver + window; });
                if (nextToClaim >= count) return;
                index = nextToClaim++;
            }
            Result result = job(index);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                slots[index % window] = std::move(result);
            }
            resultReady.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        Result result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            resultReady.wait(lock, [&] { return slots[i % window].has_value(); });
            result = std::move(*slots[i % window]);
            slots[i % window].reset();
            ++nextToDeliver;
        }
        slotFree.notify_all();
        deliver(std::move(result));
    }
    for (std::thread& worker : workers) worker.join();
}
