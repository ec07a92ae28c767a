#include "metadata/dsd/dsf.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"
#include "metadata/tags/id3v2.h"

#include <cstring>

namespace {

// Each chunk: four characters, then its size (header included) as 64 bits, little-endian.
constexpr uint32_t kChunkHeaderLength = 12;
constexpr uint32_t kDsdChunkLength = 28;  // header, file size, metadata pointer
constexpr uint32_t kFmtChunkLength = 52;
constexpr uint32_t kDsdFormatRaw = 0;
// The channel types run from mono (1) to 5.1 (7), with as many as six channels.
constexpr uint32_t kMaxChannels = 6;

uint64_t le64(const uint8_t* bytes)
{
    return uint64_t{littleEndian32(bytes)} | uint64_t{littleEndian32(bytes + 4)} << 32;
}

struct DsfStream {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint64_t samples = 0;  // per channel
};

bool readFmt(readCache* cache, uint64_t position, DsfStream* stream)
{
    uint8_t fmt[kFmtChunkLength];
    if (rcReadFromCache(cache, position, sizeof fmt, fmt) != noErr || std::memcmp(fmt, "fmt ", 4) != 0) return false;
    if (le64(fmt + 4) < kFmtChunkLength || littleEndian32(fmt + 16) != kDsdFormatRaw) return false;
    stream->channels = littleEndian32(fmt + 24);
    stream->rate = littleEndian32(fmt + 28);
    stream->samples = le64(fmt + 36);
    return stream->channels >= 1 && stream->channels <= kMaxChannels && stream->rate != 0;
}

bool readDsf(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t dsd[kDsdChunkLength];
    if (rcReadFromCache(cache, 0, sizeof dsd, dsd) != noErr || std::memcmp(dsd, "DSD ", 4) != 0) return false;
    const uint64_t dsdLength = le64(dsd + 4);
    if (dsdLength < kDsdChunkLength || dsdLength > fileSize) return false;
    DsfStream stream;
    if (!readFmt(cache, dsdLength, &stream)) return false;

    record->coding = amdCodingDsd;
    record->extras.codec = amdCodecDsd;
    record->sampleRate = stream.rate;
    record->bitsPerSample = 1;
    record->channels = static_cast<uint16_t>(stream.channels);
    record->channelMode = amdChannelModeOfCount(stream.channels);
    // Uncompressed: every channel carries its rate in bits a second.
    const uint64_t bitsPerSecond = uint64_t{stream.rate} * stream.channels;
    amdStoreLength(record, stream.samples, stream.rate, 0);
    record->bitRate = static_cast<uint32_t>((bitsPerSecond + 500) / 1000);

    // The tag is where the pointer says, when the file holds a tag header there.
    const uint64_t metadata = le64(dsd + 20);
    if (metadata != 0 && metadata >= dsdLength + kFmtChunkLength + kChunkHeaderLength && metadata < fileSize) {
        uint8_t signature[3];
        if (rcReadFromCache(cache, metadata, sizeof signature, signature) == noErr &&
            std::memcmp(signature, "ID3", sizeof signature) == 0) {
            uint64_t position = metadata;
            id3v2ReadTags(record, &position, cache);
        }
    }
    return true;
}

}  // namespace

bool dsfGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readDsf(cache, record); });
}
