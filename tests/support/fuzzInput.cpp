#include "support/fuzzInput.h"

#include "metadata/aacTags.h"
#include "metadata/miAIFF.h"
#include "metadata/miWAVE.h"
#include "metadata/mp3tags.h"
#include "metadata/readCache.h"
#include "support/memoryFiles.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kCapacities[] = {kReaderCacheCapacity, 4096, 512, 64, 17, 1};
constexpr uint8_t kHeadBit = 0x80;

bool readWith(FuzzedReader reader, const NMBStringRef& path, const amdReadRequest& request, audioTags* record)
{
    switch (reader) {
    case FuzzedReader::mp3: return mp3GetFileInfo(path, record, request);
    case FuzzedReader::aac: return aacGetFileInfo(path, record, request);
    case FuzzedReader::wave: return waveGetFileInfo(path, record, request);
    case FuzzedReader::aiff: {
        miSoundSummary summary;
        return miGetAIFFInfo(path, &summary, record, request);
    }
    }
    return false;
}

}  // namespace

void readFuzzInput(FuzzedReader reader, const uint8_t* data, size_t size)
{
    if (size == 0) return;
    const ScopedReaderCacheCapacity capacity(kCapacities[data[0] % std::size(kCapacities)]);
    MemoryFiles files;
    const NMBStringRef path = files.add("input", std::vector<uint8_t>(data + 1, data + size));
    audioTags record;
    // A higher bit of the same byte asks for the picture's head only, as the command line does.
    const amdReadRequest request{.picture = (data[0] & kHeadBit) != 0 ? amdPictureHead : amdPictureWhole};
    readWith(reader, path, request, &record);
    amdReleaseAudioMetaData(&record);
    if (files.openDescriptors() != 0) std::abort();
}

bool fuzzedReaderFromName(std::string_view name, FuzzedReader* reader)
{
    if (name == "mp3")
        *reader = FuzzedReader::mp3;
    else if (name == "aac")
        *reader = FuzzedReader::aac;
    else if (name == "wave")
        *reader = FuzzedReader::wave;
    else if (name == "aiff")
        *reader = FuzzedReader::aiff;
    else
        return false;
    return true;
}
