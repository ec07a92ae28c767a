#include "support/fuzzInput.h"

#include "metadata/readCache.h"
#include "support/memoryFiles.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kCapacities[] = {kReaderCacheCapacity, 4096, 512, 64, 17, 1};
constexpr uint8_t kHeadBit = 0x80;
constexpr uint8_t kEveryItemBit = 0x40;

}  // namespace

void readFuzzInput(const amdFormat& format, const uint8_t* data, size_t size)
{
    if (size == 0) return;
    const ScopedReaderCacheCapacity capacity(kCapacities[data[0] % std::size(kCapacities)]);
    MemoryFiles files;
    const NMBStringRef path = files.add("input", std::vector<uint8_t>(data + 1, data + size));
    audioRecord record;
    // Higher bits of the same byte ask for the picture's head only, as the command line does, and
    // for every tag item, as its --all-tags does.
    const amdReadRequest request{.picture = (data[0] & kHeadBit) != 0 ? amdPictureHead : amdPictureWhole,
        .allTags = (data[0] & kEveryItemBit) != 0};
    format.read(path, &record, request);
    amdReleaseAudioMetaData(&record);
    if (files.openDescriptors() != 0) std::abort();
}
