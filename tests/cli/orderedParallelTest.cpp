// The ordered runner: results in the producer's order whatever the threads, a slow delivery that
// makes the producer wait for its ring, jobs that throw, cancellation, and no more threads than
// items.

#include "cli/orderedParallel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

struct Outcome {
    size_t index = 0;
    std::string failure;
};

Outcome failedOutcome(size_t index, const char* reason) { return {index, reason}; }

class OrderedRun : public ::testing::TestWithParam<unsigned> { };

TEST_P(OrderedRun, DeliversEveryResultInOrder)
{
    std::vector<size_t> delivered;
    runInOrderOverIndexes<Outcome>(
        500, GetParam(),
        [](size_t i) {
            // Uneven work, so that later indexes often finish first.
            std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 200));
            return Outcome{i * 3, {}};
        },
        failedOutcome,
        [&](Outcome&& outcome) {
            delivered.push_back(outcome.index);
            return true;
        });
    ASSERT_EQ(delivered.size(), 500u);
    for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], i * 3);
}

TEST_P(OrderedRun, ASlowDeliveryMakesTheProducerWaitForItsRing)
{
    constexpr size_t kRing = 4;
    constexpr size_t kItems = 120;
    std::atomic<size_t> produced{0};
    std::atomic<size_t> deliveredCount{0};
    size_t mostAhead = 0;
    runInOrder<size_t, size_t>(
        GetParam(),
        [&](auto&& emit) {
            for (size_t i = 0; i < kItems; ++i) {
                if (!emit(size_t{i})) return;
                produced.store(i + 1);
            }
        },
        [](const size_t& i) { return i; }, [](const size_t& i, const char*) { return i; },
        [&](size_t&& value) {
            EXPECT_EQ(value, deliveredCount.load());
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            mostAhead = std::max(mostAhead, produced.load() - deliveredCount.load());
            deliveredCount.store(value + 1);
            return true;
        },
        kRing);
    EXPECT_EQ(deliveredCount.load(), kItems);
    // The producer never ran more than the ring (and the item it holds) ahead of the delivery.
    EXPECT_LE(mostAhead, kRing + 1);
    if (GetParam() > 1) {
        EXPECT_GE(mostAhead, kRing - 1);  // and it did run ahead as far as it could
    }
}

TEST_P(OrderedRun, ABatchLongerThanTheRingIsHandedOverAsTheRingFills)
{
    // Every item says another follows at once: the producer must still hand over what it holds
    // before it waits for room, or nothing would ever be delivered.
    constexpr size_t kItems = 100;
    std::vector<size_t> delivered;
    runInOrder<size_t, size_t>(
        GetParam(),
        [&](auto&& emit) {
            for (size_t i = 0; i < kItems; ++i)
                if (!emit(size_t{i}, i + 1 < kItems)) return;
        },
        [](const size_t& i) { return i; }, [](const size_t& i, const char*) { return i; },
        [&](size_t&& value) {
            delivered.push_back(value);
            return true;
        },
        4);
    ASSERT_EQ(delivered.size(), kItems);
    for (size_t i = 0; i < kItems; ++i) EXPECT_EQ(delivered[i], i);
}

TEST_P(OrderedRun, AJobThatThrowsBecomesThatItemsFailure)
{
    std::vector<Outcome> delivered;
    runInOrderOverIndexes<Outcome>(
        40, GetParam(),
        [](size_t i) {
            if (i % 7 == 3) throw std::runtime_error("broken " + std::to_string(i));
            if (i == 12) throw 42;  // not even an exception
            if (i == 20) throw std::bad_alloc();
            return Outcome{i, {}};
        },
        failedOutcome,
        [&](Outcome&& outcome) {
            delivered.push_back(std::move(outcome));
            return true;
        });
    ASSERT_EQ(delivered.size(), 40u);
    EXPECT_EQ(delivered[3].failure, "broken 3");
    EXPECT_EQ(delivered[12].failure, "unknown failure");
    EXPECT_EQ(delivered[20].failure, "out of memory");
    EXPECT_EQ(delivered[38].failure, "broken 38");
    EXPECT_EQ(delivered[39].index, 39u);
    EXPECT_EQ(delivered[39].failure, "");
}

TEST_P(OrderedRun, ADeliveryCanStopTheRun)
{
    std::atomic<size_t> produced{0};
    size_t delivered = 0;
    runInOrder<size_t, size_t>(
        GetParam(),
        [&](auto&& emit) {
            for (size_t i = 0; i < 100000; ++i) {
                if (!emit(size_t{i})) return;
                ++produced;
            }
        },
        [](const size_t& i) { return i; }, [](const size_t& i, const char*) { return i; },
        [&](size_t&&) { return ++delivered < 10; }, 8);
    EXPECT_EQ(delivered, 10u);
    EXPECT_LT(produced.load(), 100u);
}

TEST_P(OrderedRun, StartsNoMoreThreadsThanThereAreItems)
{
    std::mutex mutex;
    std::set<std::thread::id> threads;
    size_t delivered = 0;
    runInOrderOverIndexes<size_t>(
        3, GetParam(),
        [&](size_t i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // so that one thread cannot take all
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            return i;
        },
        [](size_t i, const char*) { return i; },
        [&](size_t&&) {
            ++delivered;
            return true;
        });
    EXPECT_EQ(delivered, 3u);
    EXPECT_LE(threads.size(), std::min(3u, GetParam()));
}

TEST_P(OrderedRun, NothingToDo)
{
    int calls = 0;
    runInOrderOverIndexes<int>(
        0, GetParam(), [&](size_t) { return ++calls; }, [&](size_t, const char*) { return ++calls; },
        [&](int&&) {
            ++calls;
            return true;
        });
    EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedRun, ::testing::Values(1u, 2u, 7u),
    [](const ::testing::TestParamInfo<unsigned>& row) { return std::to_string(row.param) + "_threads"; });

}  // namespace
