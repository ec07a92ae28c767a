#include "support/readerSweeps.h"

#include "metadata/readCache.h"
#include "support/memoryFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Reads the bytes as a file through the memory platform and checks that nothing stayed open.
bool readOnce(MemoryFiles& files, const NMBStringRef& path, const FileReader& read)
{
    audioRecord record;
    const bool result = read(path, &record);
    amdReleaseAudioMetaData(&record);
    EXPECT_EQ(files.openDescriptors(), 0);
    return result;
}

}  // namespace

MemoryRead readFromMemory(const std::string& name, const Bytes& file, const FileReader& reader)
{
    MemoryFiles files;
    const NMBStringRef path = files.add(name, file);
    files.resetCounts();
    MemoryRead result;
    result.read = reader(path, &result.record);
    result.platformReads = files.reads();
    result.platformBytes = files.bytesRead();
    EXPECT_EQ(files.openDescriptors(), 0);
    return result;
}

void expectCleanReadsOfEveryTruncation(const Bytes& file, const FileReader& read, SweepOptions options)
{
    const ScopedReaderCacheCapacity capacity(options.cacheCapacity);
    MemoryFiles files;
    const NMBStringRef path = files.add("sweep", file);
    ASSERT_TRUE(readOnce(files, path, read)) << "the whole file must read";
    for (size_t length = 0; length < file.size(); ++length) {
        files.cutAt("sweep", length);
        readOnce(files, path, read);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "cut at " << length;
            return;
        }
    }
}

void expectCleanReadsWithFlippedBytes(const Bytes& file, const FileReader& read, SweepOptions options)
{
    const ScopedReaderCacheCapacity capacity(options.cacheCapacity);
    MemoryFiles files;
    const NMBStringRef path = files.add("sweep", file);
    // Every position of the head, where the structure is, then an even spread over the rest.
    const size_t head = std::min(file.size(), options.flippedPositions / 2);
    const size_t rest = file.size() - head;
    const size_t step = rest == 0 ? 1 : std::max<size_t>(1, rest / (options.flippedPositions - head + 1));
    for (size_t position = 0; position < file.size(); position += position < head ? 1 : step) {
        for (const uint8_t mask : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
            Bytes flipped = file;
            flipped[position] ^= mask;
            files.replace("sweep", std::move(flipped));
            readOnce(files, path, read);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "flipped " << int{mask} << " at " << position;
                return;
            }
        }
    }
}

void expectCleanReadsWhenTheNthReadFails(const Bytes& file, const FileReader& read, SweepOptions options)
{
    const ScopedReaderCacheCapacity capacity(options.cacheCapacity);
    MemoryFiles files;
    const NMBStringRef path = files.add("sweep", file);
    files.resetCounts();
    ASSERT_TRUE(readOnce(files, path, read));
    const int readsNeeded = files.reads();
    for (int number = 1; number <= readsNeeded; ++number) {
        files.resetCounts();
        files.failRead(number, EIO);
        readOnce(files, path, read);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "read " << number << " failed";
            return;
        }
    }
    files.failRead(0, 0);
}
