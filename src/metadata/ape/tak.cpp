#include "metadata/ape/tak.h"

#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kObjectHeaderLength = 4;  // type (low 7 bits), size (24 bits, little-endian)
constexpr uint32_t kMaxObjects = 256;
constexpr uint8_t kObjectEnd = 0;
constexpr uint8_t kObjectStreamInfo = 1;
constexpr uint8_t kObjectLastFrame = 7;
constexpr uint32_t kStreamInfoLength = 10;  // the fields up to the channel count's flag
constexpr uint32_t kLastFrameLength = 8;    // position (40 bits), size (24 bits)
constexpr uint32_t kRateBase = 6000;
constexpr uint32_t kBitsBase = 8;
constexpr uint32_t kChannelsBase = 1;

// The fields of a TAK object are packed from each byte's lowest bit up, the first field lowest.
class LowBitsFirst {
public:
    explicit LowBitsFirst(const uint8_t* bytes) : bytes_(bytes) { }
    uint64_t take(uint32_t count)
    {
        uint64_t value = 0;
        for (uint32_t i = 0; i < count; ++i, ++at_) value |= ((uint64_t{bytes_[at_ / 8]} >> (at_ % 8)) & 1u) << i;
        return value;
    }

private:
    const uint8_t* bytes_;
    uint32_t at_ = 0;
};

struct StreamInfo {
    bool found = false;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint64_t samples = 0;
};

void readStreamInfo(const uint8_t (&bytes)[kStreamInfoLength], StreamInfo* info)
{
    LowBitsFirst fields(bytes);
    fields.take(6 + 4 + 4);  // codec, encoder profile, frame size
    info->samples = fields.take(35);
    fields.take(3);  // data type
    info->rate = static_cast<uint32_t>(fields.take(18)) + kRateBase;
    info->bits = static_cast<uint16_t>(fields.take(5) + kBitsBase);
    info->channels = static_cast<uint16_t>(fields.take(4) + kChannelsBase);
    info->found = true;
}

bool readTak(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t magic[4];
    if (rcReadFromCache(cache, 0, sizeof magic, magic) != noErr || std::memcmp(magic, "tBaK", 4) != 0) return false;
    StreamInfo info;
    uint64_t position = sizeof magic;
    uint64_t audioStart = 0;
    uint64_t lastFrameEnd = 0;  // from the stream's start; 0 when no object says
    for (uint32_t count = 0; count < kMaxObjects && audioStart == 0; ++count) {
        uint8_t header[kObjectHeaderLength];
        if (fileSize - position < sizeof header || rcReadFromCache(cache, position, sizeof header, header) != noErr)
            break;
        const uint8_t type = header[0] & 0x7F;
        const uint32_t size = header[1] | uint32_t{header[2]} << 8 | uint32_t{header[3]} << 16;
        const uint64_t body = position + sizeof header;
        if (type == kObjectEnd) {
            audioStart = body;
            break;
        }
        // A cut object ends the walk; what came before it stands.
        if (size > fileSize - body) {
            record->shortOfHeaders = true;
            break;
        }
        if (type == kObjectStreamInfo && size >= kStreamInfoLength && !info.found) {
            uint8_t bytes[kStreamInfoLength];
            if (rcReadFromCache(cache, body, sizeof bytes, bytes) != noErr) return false;
            readStreamInfo(bytes, &info);
        } else if (type == kObjectLastFrame && size >= kLastFrameLength) {
            uint8_t bytes[kLastFrameLength];
            if (rcReadFromCache(cache, body, sizeof bytes, bytes) != noErr) return false;
            LowBitsFirst fields(bytes);
            const uint64_t framePosition = fields.take(40);
            lastFrameEnd = framePosition + fields.take(24);
        }
        position = body + size;
    }
    if (!info.found) return false;

    record->sampleRate = info.rate;
    record->channels = info.channels;
    record->channelMode = amdChannelModeOfCount(info.channels);
    record->bitsPerSample = info.bits;
    record->extras.codec = amdCodecTak;
    const uint64_t start = audioStart != 0 ? audioStart : position;
    const uint64_t end = std::max(start, apeReadTagBehindAudio(cache, record, start));
    // The last frame's end is the stream's, unless it claims more than the file holds.
    const uint64_t streamBytes = lastFrameEnd != 0 && lastFrameEnd <= end - start ? lastFrameEnd : end - start;
    amdStoreLength(record, info.samples, info.rate, streamBytes);
    return true;
}

}  // namespace

bool takGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readTak(cache, record); });
}
