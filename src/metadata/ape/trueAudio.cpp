#include "metadata/ape/trueAudio.h"

#include "foundation/byteOrder.h"
#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"
#include "metadata/tags/id3v2.h"

#include <cstring>

namespace {

constexpr uint32_t kHeaderLength = 22;  // "TTA1", format, channels, bits, rate, samples, CRC
constexpr uint64_t kId3HeaderLength = 10;
constexpr uint8_t kId3FooterFlag = 0x10;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatEncrypted = 2;
constexpr uint16_t kMaxChannels = 64;
constexpr uint16_t kMaxBits = 32;

bool readTta(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint64_t start = 0;
    uint8_t id3[kId3HeaderLength];
    if (rcReadFromCache(cache, 0, sizeof id3, id3) == noErr && std::memcmp(id3, "ID3", 3) == 0) {
        start = kId3HeaderLength + synchsafe32(id3 + 6) + ((id3[5] & kId3FooterFlag) != 0 ? kId3HeaderLength : 0);
        if (start > fileSize) return false;
    }
    uint8_t header[kHeaderLength];
    if (rcReadFromCache(cache, start, sizeof header, header) != noErr || std::memcmp(header, "TTA1", 4) != 0)
        return false;
    const uint16_t format = littleEndian16(header + 4);
    const uint16_t channels = littleEndian16(header + 6);
    const uint16_t bits = littleEndian16(header + 8);
    const uint32_t rate = littleEndian32(header + 10);
    const uint32_t samples = littleEndian32(header + 14);
    if (format != kFormatPcm && format != kFormatEncrypted) return false;
    if (channels == 0 || channels > kMaxChannels || bits == 0 || bits > kMaxBits || rate == 0) return false;

    if (start != 0) {
        uint64_t position = 0;
        id3v2ReadTags(record, &position, cache);
    }
    record->sampleRate = rate;
    record->channels = channels;
    record->channelMode = amdChannelModeOfCount(channels);
    record->bitsPerSample = bits;
    record->extras.codec = amdCodecTta;
    amdStoreLength(record, samples, rate, apeReadTagOrId3v1BehindAudio(cache, record, start) - start);
    return true;
}

}  // namespace

bool ttaGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readTta(cache, record); });
}
