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

#include <algorithm>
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

// The result of one item's job, whatever the job throws: failed(item, reason) stands in for it,
// and nothing when even that throws.
template <class Result, class Item, class Job, class Failed>
std::optional<Result> resultOfJob(const Item& item, Job& job, Failed& failed)
{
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
}

// One run of several threads: the producer's thread publishes items into the ring, workers and
// the delivering thread claim them, and the delivering thread takes the results in order.
template <class Item, class Result, class Job, class Failed> class OrderedRun {
public:
    OrderedRun(unsigned threads, size_t ringSlots, Job& job, Failed& failed)
        : threads_(threads),
          ringSize_(ringSlots != 0 ? ringSlots : std::max(kMinimumRingSlots, threads * kRingSlotsPerThread)),
          ring_(new Slot[ringSize_]),
          job_(job),
          failed_(failed)
    {
    }

    template <class Produce, class Deliver> void run(Produce& produce, Deliver& deliver)
    {
        std::thread producing([&] { produceAll(produce); });
        std::exception_ptr thrown;
        deliverAll(deliver, &thrown);
        producing.join();
        if (thrown) std::rethrow_exception(thrown);
    }

private:
    struct Slot {
        std::optional<Item> item;
        std::optional<Result> result;
        std::atomic<bool> ready{false};
    };
    // The count of items published, with a mark once no more will come.
    static constexpr size_t kNoMore = size_t{1} << (sizeof(size_t) * 8 - 1);
    // What delivered becomes when the run is cancelled: far enough ahead to free a waiting producer.
    static constexpr size_t kCancelledDelivery = kNoMore >> 1;

    void workOn(size_t index)
    {
        Slot& slot = ring_[index % ringSize_];
        const Item item = std::move(*slot.item);
        slot.item.reset();
        slot.result = resultOfJob<Result>(item, job_, failed_);
        slot.ready.store(true, std::memory_order_release);
        deliveryCalled_.wake(1);
    }

    // Claims a published item and works on it; false when none is left to claim. Items of a batch
    // are handed on from worker to worker: whoever claims one while more wait wakes one more
    // worker, so that the producer wakes one thread a batch, however many the batch holds.
    bool tryWorkOnPublished()
    {
        if (cancelled_.load(std::memory_order_relaxed)) return false;
        size_t index = nextToClaim_.load(std::memory_order_relaxed);
        size_t available = 0;
        do {
            available = published_.load(std::memory_order_acquire) & ~kNoMore;
            if (index >= available) return false;
        } while (!nextToClaim_.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
        if (index + 1 < available) itemsPublished_.wake(1);
        workOn(index);
        return true;
    }

    void work()
    {
        for (;;) {
            const uint32_t seen = itemsPublished_.current();
            if (tryWorkOnPublished()) continue;
            if (cancelled_.load(std::memory_order_relaxed)) return;
            const size_t state = published_.load(std::memory_order_acquire);
            if ((state & kNoMore) != 0 && nextToClaim_.load(std::memory_order_relaxed) >= (state & ~kNoMore)) return;
            itemsPublished_.sleep(seen);
        }
    }

    // Items of a batch become visible together, since each wake-up of a worker costs more than
    // finding an item does.
    void publish()
    {
        if (published_.load(std::memory_order_relaxed) == produced_) return;
        published_.store(produced_, std::memory_order_release);
        // The delivering thread only when no worker slept: a woken worker's result wakes it.
        if (itemsPublished_.wake(1) <= 0) deliveryCalled_.wake(1);
    }

    bool emit(Item&& item, bool moreAtOnce)
    {
        for (;;) {
            const uint32_t seen = slotFreed_.current();
            if (produced_ < delivered_.load(std::memory_order_acquire) + ringSize_) break;
            publish();
            slotFreed_.sleep(seen);
        }
        if (cancelled_.load(std::memory_order_relaxed)) return false;
        ring_[produced_ % ringSize_].item.emplace(std::move(item));
        ++produced_;
        // The delivering thread works too: with it, never more threads than items.
        if (workers_.size() + 1 < std::min<size_t>(threads_, produced_)) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // No thread to be had: the delivering thread works on the items alone.
            }
        }
        if (!moreAtOnce) publish();
        return true;
    }

    template <class Produce> void produceAll(Produce& produce)
    {
        try {
            produce([this](Item&& item, bool moreAtOnce = false) { return emit(std::move(item), moreAtOnce); });
        } catch (...) {
            // A walk that fails midway ends the list of items; what it found is still delivered.
        }
        published_.store(produced_ | kNoMore, std::memory_order_release);
        itemsPublished_.wakeAll();
        deliveryCalled_.wakeAll();
        for (std::thread& worker : workers_) worker.join();
    }

    // The result at index once it is ready; nothing once the list ended before it. Meanwhile the
    // delivering thread works on items of its own: one more reader, and a thread that seldom has
    // to be woken.
    std::optional<std::optional<Result>> takeResult(size_t index)
    {
        Slot& slot = ring_[index % ringSize_];
        for (;;) {
            const uint32_t seen = deliveryCalled_.current();
            const size_t state = published_.load(std::memory_order_acquire);
            if ((state & ~kNoMore) > index) {
                if (slot.ready.load(std::memory_order_acquire)) break;
            } else if ((state & kNoMore) != 0) {
                return std::nullopt;
            }
            if (!tryWorkOnPublished()) deliveryCalled_.sleep(seen);
        }
        std::optional<Result> result = std::move(slot.result);
        slot.result.reset();
        slot.ready.store(false, std::memory_order_relaxed);
        delivered_.store(index + 1, std::memory_order_release);
        slotFreed_.wake(1);
        return result;
    }

    template <class Deliver> void deliverAll(Deliver& deliver, std::exception_ptr* thrown)
    {
        for (size_t i = 0;; ++i) {
            std::optional<std::optional<Result>> result = takeResult(i);
            if (!result) return;
            bool going = true;
            try {
                if (*result) going = deliver(std::move(**result));
            } catch (...) {
                *thrown = std::current_exception();
                going = false;
            }
            if (!going) {
                cancelled_.store(true, std::memory_order_relaxed);
                delivered_.store(kCancelledDelivery, std::memory_order_release);
                slotFreed_.wakeAll();
                return;
            }
        }
    }

    const unsigned threads_;
    const size_t ringSize_;
    const std::unique_ptr<Slot[]> ring_;
    Job& job_;
    Failed& failed_;
    std::atomic<size_t> published_{0};
    std::atomic<size_t> nextToClaim_{0};
    std::atomic<size_t> delivered_{0};
    std::atomic<bool> cancelled_{false};
    // Moved on by every batch and by the end of the list, for the workers.
    WakeWord itemsPublished_;
    // Moved on by every finished item, every batch and the end, for the delivering thread: it
    // waits for the next result and works on items meanwhile.
    WakeWord deliveryCalled_;
    // Moved on by every delivery, for a producer a whole ring ahead.
    WakeWord slotFreed_;
    // The producer's own: items handed out so far, and the workers it started.
    size_t produced_ = 0;
    std::vector<std::thread> workers_;
};

// produce(emit) calls emit(Item&&, bool moreAtOnce) for every item in order, moreAtOnce when the
// next item follows without a wait (the workers then see both at once); emit answers false once the
// run is cancelled. job(const Item&) answers a Result; when it throws, the run goes on with
// failed(const Item&, const char* reason) instead. deliver(Result&&) runs on the calling thread
// and answers false to cancel the run. ringSlots 0 chooses by the number of threads.
template <class Item, class Result, class Produce, class Job, class Failed, class Deliver>
void runInOrder(unsigned threads, Produce produce, Job job, Failed failed, Deliver deliver, size_t ringSlots = 0)
{
    if (threads > 1) {
        OrderedRun<Item, Result, Job, Failed>(threads, ringSlots, job, failed).run(produce, deliver);
        return;
    }
    bool going = true;
    produce([&](Item&& item, bool = false) {
        if (!going) return false;
        std::optional<Result> result = resultOfJob<Result>(item, job, failed);
        if (result) going = deliver(std::move(*result));
        return going;
    });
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
