#pragma once
// Runs a job for every item that a producer hands out, on several threads, and delivers the
// results in the producer's order as soon as each is next in line. The producer runs on a thread
// of its own, so that finding the items and working on them overlap. Items and results share a
// ring of slots: the producer waits when it would run a whole ring ahead of the delivery, which
// keeps memory flat however many items a run has, and the common path takes no lock. Workers
// start as items arrive; the delivering thread counts as one of the threads asked for and works
// on items while it waits for the next result, so that no more threads work than there are items.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

inline constexpr size_t kMinimumRingSlots = 256;
inline constexpr size_t kRingSlotsPerThread = 64;

// A word that threads sleep on until another moves it on. Waking costs a system call only while
// somebody sleeps, and wakes no more sleepers than asked for.
class WakeWord {
public:
    uint32_t current() const noexcept { return word_.load(std::memory_order_seq_cst); }

    // Returns once the word has moved on from seen, or spuriously: the caller checks again.
    void sleep(uint32_t seen) noexcept
    {
        // A spin first: waking a sleeping thread costs the waker far more than the usual gap
        // between two batches of items lasts.
        for (int spin = 0; spin < kSpins; ++spin) {
            if (current() != seen) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        if (current() == seen) syscall(SYS_futex, address(), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }

    // How many sleepers woke; 0 when none slept.
    long wake(int count) noexcept
    {
        word_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0)
            return syscall(SYS_futex, address(), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
        return 0;
    }
    void wakeAll() noexcept { (void)wake(INT_MAX); }

private:
    static constexpr int kSpins = 2000;
    uint32_t* address() noexcept { return reinterpret_cast<uint32_t*>(&word_); }

    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    std::atomic<uint32_t> word_{0};
    std::atomic<uint32_t> sleepers_{0};
};

// produce(emit) calls emit(Item&&, bool moreAtOnce) for every item in order, moreAtOnce when the
// next item follows without a wait (the workers then see both at once); emit answers false once the
// run is cancelled. job(const Item&) answers a Result; when it throws, the run goes on with
// failed(const Item&, const char* reason) instead. deliver(Result&&) runs on the calling thread
// and answers false to cancel the run. ringSlots 0 chooses by the number of threads.
template <class Item, class Result, class Produce, class Job, class Failed, class Deliver>
void runInOrder(unsigned threads, Produce produce, Job job, Failed failed, Deliver deliver, size_t ringSlots = 0)
{
    // The result of one item, whatever the job does.
    const auto safeResultOf = [&](const Item& item) -> std::optional<Result> {
        try {
            try {
                return job(item);
            } catch (const std::bad_alloc&) {
                return failed(item, "out of memory");
            } catch (const std::exception& error) {
                return failed(item, error.what());
            } catch (...) {
                return failed(item, "unknown failure");
            }
        } catch (...) {
            return std::nullopt;  // the failure's own report failed: nothing to deliver
        }
    };

    if (threads <= 1) {
        bool going = true;
        produce([&](Item&& item, bool = false) {
            if (!going) return false;
            std::optional<Result> result = safeResultOf(item);
            if (result) going = deliver(std::move(*result));
            return going;
        });
        return;
    }

    struct Slot {
        std::optional<Item> item;
        std::optional<Result> result;
        std::atomic<bool> ready{false};
    };
    // The count of items published, with a mark once no more will come.
    constexpr size_t kNoMore = size_t{1} << (sizeof(size_t) * 8 - 1);
    // What delivered becomes when the run is cancelled: far enough ahead to free a waiting producer.
    constexpr size_t kCancelledDelivery = kNoMore >> 1;
    const size_t ringSize = ringSlots != 0 ? ringSlots : std::max(kMinimumRingSlots, threads * kRingSlotsPerThread);
    const std::unique_ptr<Slot[]> ring(new Slot[ringSize]);
    std::atomic<size_t> published{0};
    std::atomic<size_t> nextToClaim{0};
    std::atomic<size_t> delivered{0};
    std::atomic<bool> cancelled{false};
    // Moved on by every batch and by the end of the list, for the workers.
    WakeWord itemsPublished;
    // Moved on by every finished item, every batch and the end, for the delivering thread: it
    // waits for the next result and works on items meanwhile.
    WakeWord deliveryCalled;
    // Moved on by every delivery, for a producer a whole ring ahead.
    WakeWord slotFreed;

    const auto workOn = [&](size_t index) {
        Slot& slot = ring[index % ringSize];
        const Item item = std::move(*slot.item);
        slot.item.reset();
        slot.result = safeResultOf(item);
        slot.ready.store(true, std::memory_order_release);
        deliveryCalled.wake(1);
    };
    // Claims a published item and works on it; false when none is left to claim. Items of a batch
    // are handed on from worker to worker: whoever claims one while more wait wakes one more
    // worker, so that the producer wakes one thread a batch, however many the batch holds.
    const auto tryWorkOnPublished = [&] {
        if (cancelled.load(std::memory_order_relaxed)) return false;
        size_t index = nextToClaim.load(std::memory_order_relaxed);
        size_t available = 0;
        do {
            available = published.load(std::memory_order_acquire) & ~kNoMore;
            if (index >= available) return false;
        } while (!nextToClaim.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
        if (index + 1 < available) itemsPublished.wake(1);
        workOn(index);
        return true;
    };
    const auto work = [&] {
        for (;;) {
            const uint32_t seen = itemsPublished.current();
            if (tryWorkOnPublished()) continue;
            if (cancelled.load(std::memory_order_relaxed)) return;
            const size_t state = published.load(std::memory_order_acquire);
            if ((state & kNoMore) != 0 && nextToClaim.load(std::memory_order_relaxed) >= (state & ~kNoMore)) return;
            itemsPublished.sleep(seen);
        }
    };
    const auto producer = [&] {
        std::vector<std::thread> workers;
        size_t count = 0;
        // Items of a batch become visible together, since each wake-up of a worker costs more
        // than finding an item does.
        const auto publish = [&] {
            if (published.load(std::memory_order_relaxed) == count) return;
            published.store(count, std::memory_order_release);
            // The delivering thread only when no worker slept: a woken worker's result wakes it.
            if (itemsPublished.wake(1) <= 0) deliveryCalled.wake(1);
        };
        const auto emit = [&](Item&& item, bool moreAtOnce = false) {
            for (;;) {
                const uint32_t seen = slotFreed.current();
                if (count < delivered.load(std::memory_order_acquire) + ringSize) break;
                publish();
                slotFreed.sleep(seen);
            }
            if (cancelled.load(std::memory_order_relaxed)) return false;
            ring[count % ringSize].item.emplace(std::move(item));
            ++count;
            // The delivering thread works too: with it, never more threads than items.
            if (workers.size() + 1 < std::min<size_t>(threads, count)) {
                try {
                    workers.emplace_back(work);
                } catch (const std::system_error&) {
                    // No thread to be had: the delivering thread works on the items alone.
                }
            }
            if (!moreAtOnce) publish();
            return true;
        };
        try {
            produce(emit);
        } catch (...) {
            // A walk that fails midway ends the list of items; what it found is still delivered.
        }
        published.store(count | kNoMore, std::memory_order_release);
        itemsPublished.wakeAll();
        deliveryCalled.wakeAll();
        for (std::thread& worker : workers) worker.join();
    };

    std::thread producing(producer);
    const auto cancel = [&] {
        cancelled.store(true, std::memory_order_relaxed);
        delivered.store(kCancelledDelivery, std::memory_order_release);
        slotFreed.wakeAll();
    };
    std::exception_ptr thrown;
    for (size_t i = 0;; ++i) {
        Slot& slot = ring[i % ringSize];
        // Waiting for the next result, the delivering thread works on items of its own: one
        // more reader, and a thread that seldom has to be woken.
        bool ended = false;
        for (;;) {
            const uint32_t seen = deliveryCalled.current();
            const size_t state = published.load(std::memory_order_acquire);
            if ((state & ~kNoMore) > i) {
                if (slot.ready.load(std::memory_order_acquire)) break;
            } else if ((state & kNoMore) != 0) {
                ended = true;
                break;
            }
            if (!tryWorkOnPublished()) deliveryCalled.sleep(seen);
        }
        if (ended) break;
        std::optional<Result> result = std::move(slot.result);
        slot.result.reset();
        slot.ready.store(false, std::memory_order_relaxed);
        delivered.store(i + 1, std::memory_order_release);
        slotFreed.wake(1);
        bool going = true;
        try {
            if (result) going = deliver(std::move(*result));
        } catch (...) {
            thrown = std::current_exception();
            going = false;
        }
        if (!going) {
            cancel();
            break;
        }
    }
    producing.join();
    if (thrown) std::rethrow_exception(thrown);
}

// The same over the indexes 0 to count - 1.
template <class Result, class Job, class Failed, class Deliver>
void runInOrderOverIndexes(
    size_t count, unsigned threads, Job job, Failed failed, Deliver deliver, size_t ringSlots = 0)
{
    runInOrder<size_t, Result>(
        threads,
        [count](auto&& emit) {
            for (size_t i = 0; i < count; ++i)
                if (!emit(size_t{i})) return;
        },
        [&](const size_t& i) { return job(i); }, [&](const size_t& i, const char* reason) { return failed(i, reason); },
        deliver, ringSlots);
}
