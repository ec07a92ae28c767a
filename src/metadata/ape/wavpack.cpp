#include "metadata/ape/wavpack.h"

#include "foundation/byteOrder.h"
#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlockHeaderLength = 32;
constexpr uint32_t kBlockPreamble = 8;  // "wvpk" and the size that counts the rest
// The format caps a block at a megabyte; more is no block an encoder wrote.
constexpr uint32_t kMaxBlockSize = 1 << 20;
constexpr uint16_t kOldestVersion = 0x402;
constexpr uint16_t kNewestVersion = 0x410;
constexpr uint32_t kUnknownSamples = 0xFFFFFFFFu;

constexpr uint32_t kBytesPerSampleMask = 0x3;
constexpr uint32_t kMonoFlag = 0x4;
constexpr uint32_t kHybridFlag = 0x8;
constexpr uint32_t kFloatFlag = 0x80;
constexpr uint32_t kShiftShift = 13;
constexpr uint32_t kShiftMask = 0x1F;
constexpr uint32_t kRateShift = 23;
constexpr uint32_t kRateMask = 0xF;
constexpr uint32_t kDsdFlag = 0x80000000u;
constexpr uint32_t kRates[] = {
    6000, 8000, 9600, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 192000};

// Sub-blocks: an id byte (a large one has a 24-bit size, an odd one a pad byte), the size in words.
constexpr uint8_t kLargeFlag = 0x80;
constexpr uint8_t kOddFlag = 0x40;
constexpr uint8_t kFunctionMask = 0x3F;
constexpr uint8_t kChannelInfo = 0x0D;
constexpr uint8_t kDsdBlock = 0x0E;
constexpr uint8_t kSampleRate = 0x27;
// The audio's own sub-blocks; wavpack writes every sub-block that says the rate or the channels
// before them, so the walk ends with the first (after a DSD block's first byte, its rate shift).
constexpr uint8_t kFirstBitstream = 0x0A;  // WavPack, correction and extended bitstreams: 0x0A-0x0C
constexpr uint8_t kLastBitstream = 0x0C;
constexpr uint32_t kMaxSubBlocks = 1024;

struct BlockFacts {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint8_t dsdShift = 0;
    bool dsdShiftKnown = false;
};

// The sub-blocks in [start, end) that tell the rate and channels, walked by their sizes up to the
// audio data.
void readSubBlocks(readCache* cache, uint64_t start, uint64_t end, BlockFacts* facts)
{
    constexpr uint32_t kLongestUsed = 8;
    uint64_t at = start;
    for (uint32_t count = 0; count < kMaxSubBlocks && end - at >= 2; ++count) {
        uint8_t head[4 + kLongestUsed] = {};
        const uint32_t held = static_cast<uint32_t>(std::min<uint64_t>(sizeof head, end - at));
        if (rcReadFromCache(cache, at, held, head) != noErr) return;
        const uint8_t id = head[0];
        const bool large = (id & kLargeFlag) != 0;
        if (large && held < 4) return;
        const uint32_t header = large ? 4 : 2;
        const uint32_t words = large ? head[1] | uint32_t{head[2]} << 8 | uint32_t{head[3]} << 16 : head[1];
        const uint64_t stored = uint64_t{words} * 2;
        if (stored > end - at - header) return;
        const uint64_t length = stored - ((id & kOddFlag) != 0 && stored > 0 ? 1 : 0);
        const uint64_t inHead = std::min<uint64_t>(length, held - header);
        const uint8_t* data = head + header;
        const uint8_t function = id & kFunctionMask;
        if (function == kSampleRate && inHead >= 3)
            facts->rate = data[0] | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                (inHead >= 4 ? uint32_t{data[3]} << 24 : 0);
        if (function == kChannelInfo && inHead >= 1 && data[0] != 0) facts->channels = data[0];
        if (function == kDsdBlock && inHead >= 1) {
            facts->dsdShift = data[0];
            facts->dsdShiftKnown = true;
        }
        if (function == kDsdBlock || (function >= kFirstBitstream && function <= kLastBitstream)) return;
        at += header + stored;
    }
}

bool readWavpack(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t header[kBlockHeaderLength];
    if (rcReadFromCache(cache, 0, sizeof header, header) != noErr || std::memcmp(header, "wvpk", 4) != 0) return false;
    const uint32_t blockSize = littleEndian32(header + 4);
    const uint16_t version = littleEndian16(header + 8);
    if (version < kOldestVersion || version > kNewestVersion) return false;
    if (blockSize < kBlockHeaderLength - kBlockPreamble || blockSize > kMaxBlockSize) return false;
    const uint32_t flags = littleEndian32(header + 24);

    // A cut block gives the sub-blocks before the cut.
    BlockFacts facts;
    readSubBlocks(
        cache, kBlockHeaderLength, std::min<uint64_t>(kBlockPreamble + uint64_t{blockSize}, fileSize), &facts);

    const uint32_t rateIndex = flags >> kRateShift & kRateMask;
    uint32_t rate = rateIndex < std::size(kRates) ? kRates[rateIndex] : facts.rate;
    if (facts.rate != 0 && rateIndex >= std::size(kRates)) rate = facts.rate;
    if (rate == 0) return false;
    const uint16_t channels = facts.channels != 0 ? facts.channels : (flags & kMonoFlag) != 0 ? 1 : 2;

    const uint32_t totalLow = littleEndian32(header + 12);
    uint64_t samples = totalLow == kUnknownSamples ? 0 : uint64_t{header[11]} << 32 | totalLow;
    if ((flags & kDsdFlag) != 0) {
        // DSD: the header's rate, shifted up, counts bytes of eight 1-bit samples, as do the
        // total samples.
        const uint32_t shift = facts.dsdShiftKnown ? std::min<uint32_t>(facts.dsdShift, 8) : 0;
        const uint64_t bitRate = (uint64_t{rate} << shift) * 8;
        if (bitRate > UINT32_MAX) return false;
        rate = static_cast<uint32_t>(bitRate);
        samples *= 8;
        record->coding = amdCodingDsd;
        record->bitsPerSample = 1;
    } else {
        const uint32_t bytes = (flags & kBytesPerSampleMask) + 1;
        const uint32_t shift = flags >> kShiftShift & kShiftMask;
        record->bitsPerSample =
            static_cast<uint16_t>((flags & kFloatFlag) != 0 ? 32 : bytes * 8 - std::min(shift, bytes * 8 - 1));
        if ((flags & kHybridFlag) != 0) record->coding = amdCodingHybrid;
    }
    record->sampleRate = rate;
    record->channels = channels;
    record->channelMode = amdChannelModeOfCount(channels);
    record->extras.codec = amdCodecWavPack;

    amdStoreLength(record, samples, rate, apeReadTagOrId3v1BehindAudio(cache, record));
    return true;
}

}  // namespace

bool wavpackGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readWavpack(cache, record); });
}
