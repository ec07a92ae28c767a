#include "metadata/mp4/aacAdts.h"

#include "metadata/mp4/aacDescriptors.h"
#include "metadata/tags/id3v2.h"

#include <algorithm>
#include <cstring>

namespace {

__extension__ using WideUnsigned = unsigned __int128;

constexpr uint32_t kAdtsHeaderLength = 7;
constexpr uint32_t kSamplesPerRawBlock = 1024;
// The frames are counted over this much of the stream; the rest is scaled by its size.
constexpr uint64_t kAdtsCountedBytes = 1 << 20;
constexpr uint32_t kId3v1TagLength = 128;

struct AdtsHeader {
    uint32_t profile = 0;  // the audio object type less one: 1 is AAC LC
    uint32_t frequencyIndex = 0;
    uint8_t channelConfiguration = 0;
    uint32_t frameLength = 0;
    uint32_t rawBlocks = 0;
};

// Sync 0xFFF, layer 0, a sampling-frequency index with a rate, and a length that holds the header.
bool parseAdtsHeader(const uint8_t* b, AdtsHeader* header)
{
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return false;
    header->profile = uint32_t{b[2]} >> 6;
    header->frequencyIndex = (uint32_t{b[2]} >> 2) & 0x0Fu;
    if (kAacFrequencies[header->frequencyIndex] == 0) return false;
    header->channelConfiguration = static_cast<uint8_t>((b[2] & 0x01) << 2 | b[3] >> 6);
    header->frameLength = (uint32_t{b[3]} & 0x03u) << 11 | uint32_t{b[4]} << 3 | uint32_t{b[5]} >> 5;
    header->rawBlocks = (uint32_t{b[6]} & 0x03u) + 1;
    return header->frameLength >= kAdtsHeaderLength;
}

bool readAdtsHeader(readCache* cache, uint64_t position, AdtsHeader* header)
{
    uint8_t bytes[kAdtsHeaderLength];
    if (position > rcFileSize(cache) || rcFileSize(cache) - position < kAdtsHeaderLength) return false;
    return rcReadFromCache(cache, position, kAdtsHeaderLength, bytes) == noErr && parseAdtsHeader(bytes, header);
}

bool endsWithId3v1(readCache* cache, uint64_t streamStart)
{
    uint8_t tag[3];
    const uint64_t fileSize = rcFileSize(cache);
    return fileSize - streamStart >= kId3v1TagLength &&
        rcReadFromCache(cache, fileSize - kId3v1TagLength, sizeof tag, tag) == noErr && std::memcmp(tag, "TAG", 3) == 0;
}

}  // namespace

bool aacReadAdtsStream(readCache* cache, audioRecord* record) noexcept
{
    constexpr uint64_t kBitsPerKbit = 1000;
    uint64_t start = 0;
    uint8_t magic[3];
    if (rcReadFromCache(cache, 0, sizeof magic, magic) == noErr && std::memcmp(magic, "ID3", 3) == 0) {
        id3v2ReadTags(record, &start, cache);
        if (start >= rcFileSize(cache)) return false;
    }
    AdtsHeader first;
    if (!readAdtsHeader(cache, start, &first)) return false;
    uint64_t streamEnd = rcFileSize(cache);
    if (endsWithId3v1(cache, start)) streamEnd -= kId3v1TagLength;
    // Confirmed like an MPEG frame: a second header at the first one's length, or the end.
    const uint64_t second = start + first.frameLength;
    AdtsHeader next;
    if (second != streamEnd && !(readAdtsHeader(cache, second, &next) && next.frequencyIndex == first.frequencyIndex))
        return false;

    uint64_t blocks = 0;
    uint64_t position = start;
    bool cutShort = false;
    AdtsHeader frame = first;
    while (true) {
        if (frame.frameLength > streamEnd - position) {
            cutShort = true;  // a frame cut by the end of the file
            break;
        }
        blocks += frame.rawBlocks;
        position += frame.frameLength;
        if (position - start >= kAdtsCountedBytes || position == streamEnd) break;
        if (!readAdtsHeader(cache, position, &frame) || frame.frequencyIndex != first.frequencyIndex) {
            cutShort = true;
            break;
        }
    }
    const uint64_t counted = position - start;
    const uint64_t soundBytes = cutShort ? counted : streamEnd - start;
    if (counted == 0) return false;
    const uint32_t rate = kAacFrequencies[first.frequencyIndex];
    const WideUnsigned samples = static_cast<WideUnsigned>(blocks) * kSamplesPerRawBlock * soundBytes / counted;
    record->sampleRate = rate;
    // SBR in an ADTS stream is signalled only inside its frames: it reads as the core's profile.
    constexpr uint32_t kLowComplexityProfile = 1;
    record->extras.codec = first.profile == kLowComplexityProfile ? amdCodecAacLc : amdCodecAac;
    const uint32_t channels = aacChannelsOfConfiguration(first.channelConfiguration);
    record->channelMode = amdChannelModeOfCount(channels);
    record->channels = static_cast<uint16_t>(channels);
    record->durationSeconds = static_cast<uint32_t>(std::min<WideUnsigned>(samples / rate, UINT32_MAX));
    // Exact only when every frame was counted, not scaled from the first ones.
    constexpr uint64_t kMillisecondsPerSecond = 1000;
    if (counted == soundBytes) record->durationMs = static_cast<uint64_t>(samples * kMillisecondsPerSecond / rate);
    if (samples != 0) {
        const WideUnsigned bitsPerSecond = static_cast<WideUnsigned>(soundBytes) * 8 * rate;
        const WideUnsigned kbits = (bitsPerSecond + samples * kBitsPerKbit / 2) / (samples * kBitsPerKbit);
        record->bitRate = static_cast<uint32_t>(std::min<WideUnsigned>(kbits, UINT32_MAX));
    }
    return true;
}
