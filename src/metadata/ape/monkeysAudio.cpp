#include "metadata/ape/monkeysAudio.h"

#include "foundation/byteOrder.h"
#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSignatureAndVersion = 6;  // "MAC " and the version times 1000
constexpr uint16_t kFirstDescriptorVersion = 3980;
constexpr uint32_t kDescriptorLength = 52;
constexpr uint32_t kHeaderLength = 24;
constexpr uint32_t kOldHeaderLength = 26;  // behind signature and version
// Larger descriptors are allowed for later fields; more than this is no descriptor.
constexpr uint32_t kMaxDescriptorLength = 1 << 16;
constexpr uint16_t kMaxChannels = 32;

// The older header's bit depths are flags.
constexpr uint16_t kFlag8Bit = 0x1;
constexpr uint16_t kFlag24Bit = 0x8;

struct Stream {
    uint16_t version = 0;
    uint16_t level = 0;
    uint32_t blocksPerFrame = 0;
    uint32_t finalFrameBlocks = 0;
    uint32_t totalFrames = 0;
    uint16_t bits = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
};

// Blocks a frame before the descriptor came, by version and level.
uint32_t oldBlocksPerFrame(uint16_t version, uint16_t level)
{
    constexpr uint16_t kExtraHigh = 4000;
    if (version >= 3950) return 73728 * 4;
    if (version >= 3900 || (version >= 3800 && level == kExtraHigh)) return 73728;
    return 9216;
}

bool readNewHeader(readCache* cache, Stream* stream)
{
    uint8_t descriptor[kDescriptorLength];
    if (rcReadFromCache(cache, 0, sizeof descriptor, descriptor) != noErr) return false;
    const uint32_t descriptorLength = littleEndian32(descriptor + 8);
    if (descriptorLength < kDescriptorLength || descriptorLength > kMaxDescriptorLength) return false;
    uint8_t header[kHeaderLength];
    if (rcReadFromCache(cache, descriptorLength, sizeof header, header) != noErr) return false;
    stream->level = littleEndian16(header);
    stream->blocksPerFrame = littleEndian32(header + 4);
    stream->finalFrameBlocks = littleEndian32(header + 8);
    stream->totalFrames = littleEndian32(header + 12);
    stream->bits = littleEndian16(header + 16);
    stream->channels = littleEndian16(header + 18);
    stream->rate = littleEndian32(header + 20);
    return true;
}

bool readOldHeader(readCache* cache, Stream* stream)
{
    uint8_t header[kOldHeaderLength];
    if (rcReadFromCache(cache, kSignatureAndVersion, sizeof header, header) != noErr) return false;
    stream->level = littleEndian16(header);
    const uint16_t flags = littleEndian16(header + 2);
    stream->channels = littleEndian16(header + 4);
    stream->rate = littleEndian32(header + 6);
    stream->totalFrames = littleEndian32(header + 18);
    stream->finalFrameBlocks = littleEndian32(header + 22);
    stream->bits = (flags & kFlag8Bit) != 0 ? 8 : (flags & kFlag24Bit) != 0 ? 24 : 16;
    stream->blocksPerFrame = oldBlocksPerFrame(stream->version, stream->level);
    return true;
}

const char* levelName(uint16_t level)
{
    switch (level) {
    case 1000: return "Fast";
    case 2000: return "Normal";
    case 3000: return "High";
    case 4000: return "Extra High";
    case 5000: return "Insane";
    default: return nullptr;
    }
}

bool readMonkeysAudio(readCache* cache, audioRecord* record)
{
    uint8_t start[kSignatureAndVersion];
    if (rcReadFromCache(cache, 0, sizeof start, start) != noErr || std::memcmp(start, "MAC ", 4) != 0) return false;
    Stream stream;
    stream.version = littleEndian16(start + 4);
    const bool read =
        stream.version >= kFirstDescriptorVersion ? readNewHeader(cache, &stream) : readOldHeader(cache, &stream);
    if (!read || stream.rate == 0 || stream.channels == 0 || stream.channels > kMaxChannels || stream.bits == 0)
        return false;

    record->sampleRate = stream.rate;
    record->channels = stream.channels;
    record->channelMode = amdChannelModeOfCount(stream.channels);
    record->bitsPerSample = stream.bits;
    // Every frame but the last holds blocksPerFrame blocks (a block is a sample of each channel).
    const uint64_t samples = stream.totalFrames == 0
        ? 0
        : uint64_t{stream.totalFrames - 1} * stream.blocksPerFrame + stream.finalFrameBlocks;
    char encoder[64];
    const char* level = levelName(stream.level);
    std::snprintf(encoder, sizeof encoder, "Monkey's Audio %u.%02u%s%s%s", stream.version / 1000U,
        stream.version % 1000U / 10U, level != nullptr ? " (" : "", level != nullptr ? level : "",
        level != nullptr ? ")" : "");
    record->encoder = NMBStringFromUTF8(encoder, static_cast<int32_t>(std::strlen(encoder)));
    record->extras.codec = amdCodecMonkeysAudio;
    // After the encoder text, so that a tag's own encoder item wins.
    amdStoreLength(record, samples, stream.rate, apeReadTagBehindAudio(cache, record));
    return true;
}

}  // namespace

bool monkeysAudioGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(
        path, request, record, [&](readCache* cache) { return readMonkeysAudio(cache, record); });
}
