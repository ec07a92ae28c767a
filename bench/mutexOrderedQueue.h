#pragma once
// The yardstick for the ordered runner: the same contract (see cli/orderedParallel.h) built the
// plain way, one mutex and three condition variables over a queue of items and a ring of results.
// One thread works inline; otherwise the producer runs on a thread of its own, the workers take
// items from the queue, and the calling thread only delivers.

#include "cli/orderedParallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

template <class Item, class Result, class Produce, class Job, class Failed, class Deliver>
void runInOrderWithMutex(
    unsigned threads, Produce produce, Job job, Failed failed, Deliver deliver, size_t ringSlots = 0)
{
    const auto resultOf = [&](const Item& item) { return resultOfJob<Result>(item, job, failed); };
    if (threads <= 1) {
        bool going = true;
        produce([&](Item&& item, bool = false) {
            if (!going) return false;
            std::optional<Result> result = resultOf(item);
            if (result) going = deliver(std::move(*result));
            return going;
        });
        return;
    }
    const size_t ringSize = ringSlots != 0 ? ringSlots : std::max<size_t>(256, threads * size_t{64});
    struct Slot {
        std::optional<Result> result;
        bool ready = false;
    };
    std::vector<Slot> ring(ringSize);
    std::deque<std::pair<size_t, Item>> waiting;
    std::mutex mutex;
    std::condition_variable itemQueued, resultReady, slotFreed;
    size_t produced = 0;
    size_t delivered = 0;
    bool noMore = false;
    bool cancelled = false;

    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            itemQueued.wait(lock, [&] { return cancelled || noMore || !waiting.empty(); });
            if (cancelled || waiting.empty()) return;
            auto [index, item] = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            std::optional<Result> result = resultOf(item);
            lock.lock();
            Slot& slot = ring[index % ringSize];
            slot.result = std::move(result);
            slot.ready = true;
            if (index == delivered) resultReady.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    std::thread producer([&] {
        try {
            produce([&](Item&& item, bool = false) {
                std::unique_lock lock(mutex);
                slotFreed.wait(lock, [&] { return cancelled || produced < delivered + ringSize; });
                if (cancelled) return false;
                waiting.emplace_back(produced++, std::move(item));
                itemQueued.notify_one();
                return true;
            });
        } catch (...) {
        }
        const std::lock_guard lock(mutex);
        noMore = true;
        itemQueued.notify_all();
        resultReady.notify_all();
    });

    std::exception_ptr thrown;
    for (;;) {
        std::unique_lock lock(mutex);
        resultReady.wait(lock, [&] { return ring[delivered % ringSize].ready || (noMore && delivered == produced); });
        Slot& slot = ring[delivered % ringSize];
        if (!slot.ready) break;
        std::optional<Result> result = std::move(slot.result);
        slot.result.reset();
        slot.ready = false;
        ++delivered;
        slotFreed.notify_one();
        lock.unlock();
        bool going = true;
        try {
            if (result) going = deliver(std::move(*result));
        } catch (...) {
            thrown = std::current_exception();
            going = false;
        }
        if (!going) {
            lock.lock();
            cancelled = true;
            itemQueued.notify_all();
            slotFreed.notify_all();
            break;
        }
    }
    producer.join();
    {
        const std::lock_guard lock(mutex);
        noMore = true;
        itemQueued.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
    if (thrown) std::rethrow_exception(thrown);
}
