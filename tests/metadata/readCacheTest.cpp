#include "metadata/readCache.h"
#include "support/faultInjection.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

Bytes counting(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// A file, its expected bytes, and a cache opened on it while the fixture lives.
class CacheOn : public ::testing::Test {
protected:
    void open(size_t size, uint32_t capacity = 65536)
    {
        bytes = counting(size);
        const NMBStringRef path = dir.writeRef("data.bin", bytes);
        const FSIORefNum fork = feOpenExistingDataFile(path, 0);
        ASSERT_GT(fork, 0);
        platform = std::make_unique<FaultyPlatform>();
        openResult = rcOpenCache(&cache, fork, capacity);
    }
    void expectBytesAt(uint64_t position, const uint8_t* got, size_t count) const
    {
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(got[i], bytes[position + i]) << "at " << position + i;
    }

    TempDir dir;
    Bytes bytes;
    std::unique_ptr<FaultyPlatform> platform;
    readCache cache;
    OSErr openResult = 1;
};

TEST_F(CacheOn, EmptyFileOpensAndEveryReadIsEndOfFile)
{
    open(0);
    EXPECT_EQ(openResult, noErr);
    EXPECT_EQ(rcCapacity(&cache), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(rcReadFromCache(&cache, 0, 1, &byte), eofErr);
    EXPECT_EQ(rcReadFromCache(&cache, 0, 0, &byte), noErr);  // open: a cache never opened has no buffer
}

TEST_F(CacheOn, SmallFileIsReadWholeAtOpen)
{
    open(100);
    ASSERT_EQ(openResult, noErr);
    EXPECT_EQ(rcCapacity(&cache), 100u);
    EXPECT_EQ(platform->reads(), 1);
    uint8_t got[4];
    ASSERT_EQ(rcReadFromCache(&cache, 96, 4, got), noErr);
    expectBytesAt(96, got, 4);
    EXPECT_EQ(platform->reads(), 1);

    EXPECT_EQ(rcReadFromCache(&cache, 98, 4, got), eofErr);
    EXPECT_EQ(rcWindow(&cache).start, 98u);
    EXPECT_EQ(rcWindow(&cache).count, 2u);
}

TEST_F(CacheOn, RepeatedReadsInTheWindowCostNothing)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    uint8_t first[10];
    uint8_t second[10];
    ASSERT_EQ(rcReadFromCache(&cache, 1000, 10, first), noErr);
    ASSERT_EQ(rcReadFromCache(&cache, 1000, 10, second), noErr);
    expectBytesAt(1000, second, 10);
    EXPECT_EQ(platform->reads(), 1);
}

TEST_F(CacheOn, ForwardScanCostsOneReadPerWindow)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    uint8_t probe[4];
    for (uint64_t position = 0; position + 4 <= bytes.size(); ++position) {
        ASSERT_EQ(rcReadFromCache(&cache, position, 4, probe), noErr);
        ASSERT_EQ(probe[3], bytes[position + 3]);
    }
    // Each refill starts at the probe that left the window: 3 bytes short of a full step.
    EXPECT_EQ(platform->reads(), 4);
}

TEST_F(CacheOn, AWindowOpensSmallAndGrowsOnlyForReadsThatGoOnPastIt)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    EXPECT_EQ(platform->bytesRead(), kReaderFirstWindow);
    // Each step: where, how much, and the bytes the window then reads.
    const struct {
        uint64_t position;
        uint32_t count;
        uint64_t windowRead;
    } steps[] = {
        {kReaderFirstWindow - 2, 4, kReaderCacheCapacity},                       // across the end: a forward scan
        {150000, 4, kReaderFirstWindow},                                         // a jump
        {150000 + kReaderFirstWindow, 4, 200000 - 150000 - kReaderFirstWindow},  // onwards, to the end
        {50000, 20000, 20000},                                                   // a jump larger than a first window
        {10, 4, 0},                                                              // the file's start is kept
        {150010, 4, kReaderFirstWindow},                                         // behind the window is a jump
    };
    for (const auto& step : steps) {
        const uint64_t before = platform->bytesRead();
        uint8_t got[20000];
        ASSERT_EQ(rcReadFromCache(&cache, step.position, step.count, got), noErr) << step.position;
        expectBytesAt(step.position, got, step.count);
        EXPECT_EQ(platform->bytesRead() - before, step.windowRead) << step.position;
    }
    EXPECT_EQ(platform->reads(), 6);
}

// Readers go back to a file's start after a jump to its end: neither costs a second read.
TEST_F(CacheOn, TheFileStartOutlivesAJumpToTheEnd)
{
    open(500000);
    ASSERT_EQ(openResult, noErr);
    uint8_t got[16];
    for (const uint64_t position : {uint64_t{0}, uint64_t{490000}, uint64_t{10}, uint64_t{490008}, uint64_t{8176}}) {
        ASSERT_EQ(rcReadFromCache(&cache, position, sizeof got, got), noErr) << position;
        expectBytesAt(position, got, sizeof got);
        const uint8_t* held = rcBytesInCache(&cache, position, sizeof got);
        ASSERT_NE(held, nullptr) << position;
        expectBytesAt(position, held, sizeof got);
    }
    EXPECT_EQ(platform->reads(), 2);
    // Only what the first window held is kept: a read across its end goes to the file.
    ASSERT_EQ(rcReadFromCache(&cache, kReaderFirstWindow - 8, sizeof got, got), noErr);
    expectBytesAt(kReaderFirstWindow - 8, got, sizeof got);
    EXPECT_EQ(platform->reads(), 3);
    EXPECT_EQ(rcBytesInCache(&cache, 300000, 4), nullptr);
}

TEST_F(CacheOn, AFileTheWindowHoldsIsReadWholeAtOpen)
{
    open(kReaderCacheCapacity);
    ASSERT_EQ(openResult, noErr);
    uint8_t got[4];
    ASSERT_EQ(rcReadFromCache(&cache, kReaderCacheCapacity - 4, 4, got), noErr);
    EXPECT_EQ(platform->reads(), 1);
    EXPECT_EQ(platform->bytesRead(), kReaderCacheCapacity);
}

TEST_F(CacheOn, ReadBehindTheWindowRefillsFromThatByte)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    uint8_t got[8];
    ASSERT_EQ(rcReadFromCache(&cache, 100000, 8, got), noErr);
    EXPECT_EQ(rcWindow(&cache).start, 100000u);
    ASSERT_EQ(rcReadFromCache(&cache, 99999, 8, got), noErr);
    expectBytesAt(99999, got, 8);
    EXPECT_EQ(rcWindow(&cache).start, 99999u);
    EXPECT_EQ(platform->reads(), 3);
}

// What a scan reads in place is what the file holds where the window says it stands.
TEST_F(CacheOn, TheWindowsBytesStandWhereItSays)
{
    open(200000, 4096);
    ASSERT_EQ(openResult, noErr);
    EXPECT_EQ(rcFileSize(&cache), 200000u);
    EXPECT_EQ(rcCapacity(&cache), 4096u);
    uint8_t got[8];
    ASSERT_EQ(rcReadFromCache(&cache, 150000, 8, got), noErr);
    const rcWindowBytes window = rcWindow(&cache);
    EXPECT_EQ(window.start, 150000u);
    ASSERT_GE(window.count, 8u);
    ASSERT_LE(window.start + window.count, bytes.size());
    expectBytesAt(window.start, window.bytes, window.count);
}

TEST(CacheClosed, HasNoWindow)
{
    const readCache cache;
    const rcWindowBytes window = rcWindow(&cache);
    EXPECT_EQ(window.bytes, nullptr);
    EXPECT_EQ(window.count, 0u);
}

TEST_F(CacheOn, LargeReadGoesStraightToTheFileAndKeepsTheWindow)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    Bytes big(70000);
    ASSERT_EQ(rcReadFromCache(&cache, 5, 70000, big.data()), noErr);
    expectBytesAt(5, big.data(), big.size());
    EXPECT_EQ(rcWindow(&cache).start, 0u);
    uint8_t got[4];
    ASSERT_EQ(rcReadFromCache(&cache, 0, 4, got), noErr);
    EXPECT_EQ(platform->reads(), 2);
    EXPECT_EQ(rcReadFromCache(&cache, 150000, 70000, big.data()), eofErr);
}

// Small reads among bytes a reader steps over: served from what the cache holds, else from the
// file, and the window stays where it was.
TEST_F(CacheOn, AReadKeepingTheWindowLeavesItWhereItIs)
{
    open(200000, 4096);
    ASSERT_EQ(openResult, noErr);
    uint8_t got[300];
    ASSERT_EQ(rcReadFromCache(&cache, 100000, 8, got), noErr);  // the window leaves the head
    const int readsBefore = platform->reads();
    const uint64_t bytesBefore = platform->bytesRead();
    ASSERT_EQ(rcReadKeepingWindow(&cache, 100004, 8, got), noErr);
    expectBytesAt(100004, got, 8);
    ASSERT_EQ(rcReadKeepingWindow(&cache, 10, 8, got), noErr);
    expectBytesAt(10, got, 8);
    EXPECT_EQ(platform->reads(), readsBefore) << "the window and the head held both";

    ASSERT_EQ(rcReadKeepingWindow(&cache, 150000, sizeof got, got), noErr);
    expectBytesAt(150000, got, sizeof got);
    EXPECT_EQ(platform->reads(), readsBefore + 1);
    EXPECT_EQ(platform->bytesRead() - bytesBefore, sizeof got) << "no window was filled";
    EXPECT_EQ(rcWindow(&cache).start, 100000u);

    EXPECT_EQ(rcReadKeepingWindow(&cache, 199900, sizeof got, got), eofErr);
    EXPECT_EQ(rcReadKeepingWindow(&cache, UINT64_MAX - 1, 4, got), eofErr);
    EXPECT_EQ(platform->reads(), readsBefore + 1);
}

// A block scanned in place: what the cache holds costs nothing, anything else moves the window as
// a copying read would, and what the window cannot hold is refused.
TEST_F(CacheOn, AReadInPlaceMovesTheWindowLikeACopyingRead)
{
    open(200000, 8192);
    ASSERT_EQ(openResult, noErr);
    const uint8_t* held = rcReadInPlace(&cache, 100, 4000);
    ASSERT_NE(held, nullptr);
    expectBytesAt(100, held, 4000);
    EXPECT_EQ(platform->reads(), 1) << "the first window held them";

    const uint8_t* tail = rcReadInPlace(&cache, 200000 - 4096, 4096);
    ASSERT_NE(tail, nullptr);
    expectBytesAt(200000 - 4096, tail, 4096);
    EXPECT_EQ(platform->reads(), 2);
    EXPECT_EQ(rcWindow(&cache).start, 200000u - 4096);
    uint8_t got[128];
    ASSERT_EQ(rcReadFromCache(&cache, 200000 - 128, sizeof got, got), noErr);
    EXPECT_EQ(platform->reads(), 2) << "later reads find the block in the window";
    const uint8_t* head = rcReadInPlace(&cache, 0, 16);
    ASSERT_NE(head, nullptr);
    expectBytesAt(0, head, 16);
    EXPECT_EQ(platform->reads(), 2) << "the head outlived the jump";

    EXPECT_EQ(rcReadInPlace(&cache, 1000, 8193), nullptr) << "larger than the window";
    EXPECT_EQ(rcReadInPlace(&cache, 199990, 20), nullptr) << "past the end";
    EXPECT_EQ(rcReadInPlace(&cache, UINT64_MAX - 1, 4), nullptr);
    platform->failRead(platform->reads() + 1, EIO);
    EXPECT_EQ(rcReadInPlace(&cache, 50000, 16), nullptr);
    EXPECT_EQ(rcWindow(&cache).count, 0u) << "nothing stale is served";
}

TEST_F(CacheOn, ReadBeyondTheEndLeavesAnEmptyWindow)
{
    open(1000);
    ASSERT_EQ(openResult, noErr);
    uint8_t got[4];
    EXPECT_EQ(rcReadFromCache(&cache, 5000, 4, got), eofErr);
    EXPECT_EQ(rcWindow(&cache).count, 0u);
    EXPECT_EQ(rcReadFromCache(&cache, UINT64_MAX - 1, 4, got), eofErr);
    EXPECT_EQ(rcReadFromCache(&cache, 0, 4, got), noErr);  // and recovers
    expectBytesAt(0, got, 4);
}

TEST_F(CacheOn, FailedRefillEmptiesTheWindow)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    platform->failRead(2, EIO);
    uint8_t got[4];
    EXPECT_EQ(rcReadFromCache(&cache, 100000, 4, got), ioErr);
    EXPECT_EQ(rcWindow(&cache).count, 0u);
    // Nothing stale is served: the same read goes to the file again.
    ASSERT_EQ(rcReadFromCache(&cache, 100000, 4, got), noErr);
    expectBytesAt(100000, got, 4);
}

TEST_F(CacheOn, ShortRefillIsPassedUp)
{
    open(200000);
    ASSERT_EQ(openResult, noErr);
    platform->shortenRead(2, 0);  // a refill that delivers nothing before the end
    uint8_t got[4];
    EXPECT_EQ(rcReadFromCache(&cache, 100000, 4, got), feShortReadErr);
    EXPECT_EQ(rcWindow(&cache).count, 0u);
}

TEST_F(CacheOn, NumbersInBothByteOrders)
{
    open(16);
    ASSERT_EQ(openResult, noErr);
    uint32_t value = 0;
    ASSERT_EQ(rcReadUInt32FromCache(&cache, 0, rcBigEndian, &value), noErr);
    EXPECT_EQ(value, uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]);
    ASSERT_EQ(rcReadUInt32FromCache(&cache, 0, rcLittleEndian, &value), noErr);
    EXPECT_EQ(value, uint32_t{bytes[3]} << 24 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 | bytes[0]);
    value = 42;
    EXPECT_EQ(rcReadUInt32FromCache(&cache, 0, 99, &value), noErr);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(rcReadUInt32FromCache(&cache, 14, rcBigEndian, &value), eofErr);
    EXPECT_EQ(value, 42u);
}

TEST(ReadCache, FourCharacterCodes)
{
    TempDir dir;
    const FSIORefNum fork = feOpenExistingDataFile(dir.writeRef("riff", Bytes{'R', 'I', 'F', 'F'}), 0);
    readCache cache;
    ASSERT_EQ(rcOpenCache(&cache, fork, 65536), noErr);
    uint32_t code = 0;
    ASSERT_EQ(rcReadUInt32FromCache(&cache, 0, rcBigEndian, &code), noErr);
    EXPECT_EQ(code, 0x52494646u);  // 'RIFF'
    ASSERT_EQ(rcReadUInt32FromCache(&cache, 0, rcLittleEndian, &code), noErr);
    EXPECT_EQ(code, 0x46464952u);  // 'FFIR'
}

TEST(ReadCache, CloseClosesTheForkAndClearsTheRecord)
{
    TempDir dir;
    const NMBStringRef path = dir.writeRef("data.bin", counting(10));
    FaultyPlatform platform;
    {
        readCache cache;
        ASSERT_EQ(rcOpenCache(&cache, feOpenExistingDataFile(path, 0), 65536), noErr);
        EXPECT_EQ(rcCloseCacheAndFile(&cache), noErr);
        EXPECT_EQ(platform.openDescriptors(), 0);
        EXPECT_EQ(rcFileSize(&cache), 0u);
        uint8_t byte = 0;
        EXPECT_EQ(rcReadFromCache(&cache, 0, 1, &byte), rcNoBufferErr);  // the buffer is gone
        EXPECT_EQ(rcReadKeepingWindow(&cache, 0, 1, &byte), rcNoBufferErr);
    }
    {
        readCache forgotten;  // the destructor closes what nobody closed
        ASSERT_EQ(rcOpenCache(&forgotten, feOpenExistingDataFile(path, 0), 65536), noErr);
    }
    EXPECT_EQ(platform.openDescriptors(), 0);
}

TEST(ReadCache, NeverOpenedHasNoBuffer)
{
    readCache cache;
    uint8_t byte = 0;
    EXPECT_EQ(rcReadFromCache(&cache, 0, 1, &byte), rcNoBufferErr);
    EXPECT_EQ(rcReadFromCache(&cache, 0, 0, &byte), rcNoBufferErr);
}

TEST(ReadCache, OpenReadFailureIsReportedAndClosingStillCloses)
{
    TempDir dir;
    const NMBStringRef path = dir.writeRef("data.bin", counting(10));
    FaultyPlatform platform;
    platform.failRead(1, EIO);
    readCache cache;
    EXPECT_EQ(rcOpenCache(&cache, feOpenExistingDataFile(path, 0), 65536), ioErr);
    uint8_t byte = 0;
    ASSERT_EQ(rcReadFromCache(&cache, 0, 1, &byte), noErr);  // refills after the failed open
    EXPECT_EQ(rcCloseCacheAndFile(&cache), noErr);
    EXPECT_EQ(platform.openDescriptors(), 0);
}

}  // namespace
