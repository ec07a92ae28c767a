// MPEG audio stream analysis: the leading ID3v2 tag, the first frame header, the
// "Xing" header and the ID3v1 tag at the end of the file.

#include "metadata/mpeg/mp3tags.h"
#include "foundation/byteOrder.h"
#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/mpeg/lameTag.h"
#include "metadata/tags/id3v1.h"
#include "metadata/tags/id3v2.h"
#include "metadata/tags/id3v2Fields.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr std::array<uint16_t, 4> mp3v10SamplingRateArray{44100, 48000, 32000, 0};
constexpr std::array<uint16_t, 4> mp3v20SamplingRateArray{22050, 24000, 16000, 0};
constexpr std::array<uint16_t, 4> mp3v25SamplingRateArray{11025, 12000, 8000, 0};
constexpr std::array<uint16_t, 16> mp3v1L2BitRateArray{
    0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::array<uint16_t, 16> mp3v1L3BitRateArray{
    0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<uint16_t, 16> mp3v2L23BitRateArray{
    0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

constexpr uint8_t kVersion25 = 0;
constexpr uint8_t kVersion2 = 2;
constexpr uint8_t kVersion1 = 3;
constexpr uint8_t kLayer3 = 1;
constexpr uint8_t kLayer2 = 2;

constexpr uint32_t kHeaderLength = 4;
constexpr uint8_t kLastBitRateIndex = 14;
// Positions are 32-bit: the search covers no more of a file than this.
constexpr uint64_t kLastSearchPosition = 0xFFFFFFFF;
// A stream that starts later than this behind its tags is no stream: junk or zeros named .mp3
// are given up on instead of being read to their end.
constexpr uint64_t kFrameSearchSpan = uint64_t{1} << 20;
// The longest frame: MPEG-1 Layer II at 384 kbit/s and 32 kHz, 1728 bytes and a padding byte.
constexpr uint32_t kLongestFrame = 1729;
constexpr uint32_t kPaddingBit = 9;

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr uint32_t kSamplesPerFrame = 1152;
constexpr uint32_t kSamplesPerHalfFrame = 576;  // Layer III of MPEG-2 and 2.5

// "Xing" and its CBR twin "Info": the identifier, a flags word, then the frame count and the byte
// count, each present when its flag is set.
constexpr uint32_t kXingLength = 16;
constexpr uint32_t kXingFramesFlag = 0x1;
constexpr uint32_t kXingBytesFlag = 0x2;
// Fraunhofer's "VBRI", always 32 bytes behind the frame header: identifier, version, delay and
// quality (2 bytes each), byte count, frame count.
constexpr uint32_t kVbriDistance = kHeaderLength + 32;
constexpr uint32_t kVbriLength = 18;
constexpr size_t kVbriDelay = 6;
constexpr size_t kVbriBytes = 10;
constexpr size_t kVbriFrames = 14;
// kbit/s = bytes per frame × 8 × (frames per second = sampling rate ÷ samples per frame) ÷ 1000,
// so bytes per frame × sampling rate ÷ 144000 for frames of 1152 samples, ÷ 72000 for 576.
constexpr double kBitRateDivisor1152 = 144000.0;
constexpr double kBitRateDivisor576 = 72000.0;

struct FrameHeader {
    uint8_t version;
    uint8_t layer;
    uint8_t protection;
    uint8_t bitRateIndex;
    uint8_t samplingIndex;
    uint8_t channelMode;
    uint8_t padding;
};

constexpr FrameHeader fieldsOf(uint32_t h)
{
    return {static_cast<uint8_t>(h >> 19 & 0x3), static_cast<uint8_t>(h >> 17 & 0x3),
        static_cast<uint8_t>(h >> 16 & 0x1), static_cast<uint8_t>(h >> 12 & 0xF), static_cast<uint8_t>(h >> 10 & 0x3),
        static_cast<uint8_t>(h >> 6 & 0x3), static_cast<uint8_t>(h >> kPaddingBit & 0x1)};
}

constexpr bool halfFrames(const FrameHeader& f) { return f.version != kVersion1 && f.layer == kLayer3; }

constexpr uint32_t samplesPerFrame(const FrameHeader& f)
{
    return halfFrames(f) ? kSamplesPerHalfFrame : kSamplesPerFrame;
}

constexpr uint32_t samplingRateOf(const FrameHeader& f)
{
    if (f.version == kVersion25) return mp3v25SamplingRateArray[f.samplingIndex];
    if (f.version == kVersion2) return mp3v20SamplingRateArray[f.samplingIndex];
    return mp3v10SamplingRateArray[f.samplingIndex];
}

constexpr uint32_t bitRateOf(const FrameHeader& f)
{
    if (f.version != kVersion1) return mp3v2L23BitRateArray[f.bitRateIndex];
    return f.layer == kLayer2 ? mp3v1L2BitRateArray[f.bitRateIndex] : mp3v1L3BitRateArray[f.bitRateIndex];
}

// The table's index: version, layer, bit-rate and sampling index, the header's bits 20–10 without
// the protection bit.
constexpr uint32_t frameLengthIndex(uint32_t h) { return (h >> 17 & 0xF) << 6 | (h >> 10 & 0x3F); }

// Frame lengths without the padding byte, looked up: the walks over sampled frames take one for
// every frame, and a division each was most of what they cost.
constexpr std::array<uint16_t, 1024> kFrameLengths = [] {
    std::array<uint16_t, 1024> lengths{};
    for (uint32_t index = 0; index < lengths.size(); ++index) {
        const FrameHeader f = fieldsOf((index >> 6) << 17 | (index & 0x3F) << 10);
        if (samplingRateOf(f) != 0)
            lengths[index] = static_cast<uint16_t>(samplesPerFrame(f) / 8 * bitRateOf(f) * 1000 / samplingRateOf(f));
    }
    return lengths;
}();

// Bytes of a frame with this header, its own four included; only called for accepted headers,
// whose rates are never 0.
uint32_t frameLengthOf(uint32_t h) { return kFrameLengths[frameLengthIndex(h)] + (h >> kPaddingBit & 0x1); }

// Version, layer and sampling rate: what every frame of one stream shares.
constexpr uint32_t kStreamBits = 0xFFFE0C00;
constexpr uint32_t kBitRateBits = 0x0000F000;

// The header fields we accept, as byte tests: byte 0 is 0xFF, byte 1 holds
// the rest of the sync, version and layer, byte 2 the bit-rate and sampling-rate indexes.
constexpr bool secondByteAccepted(uint32_t b)
{
    const uint32_t version = b >> 3 & 0x3;
    const uint32_t layer = b >> 1 & 0x3;
    return (b & 0xE0) == 0xE0 && version != 1 && (layer == kLayer3 || layer == kLayer2);
}

constexpr bool thirdByteAccepted(uint32_t b)
{
    const uint32_t bitRateIndex = b >> 4;
    const uint32_t samplingIndex = b >> 2 & 0x3;
    return bitRateIndex >= 1 && bitRateIndex <= 14 && samplingIndex != 3;
}

template <bool (*accepted)(uint32_t)> constexpr std::array<bool, 256> byteTable()
{
    std::array<bool, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) table[b] = accepted(b);
    return table;
}

// Looked up for every 0xFF byte of the search.
constexpr std::array<bool, 256> kSecondByteAccepted = byteTable<secondByteAccepted>();
constexpr std::array<bool, 256> kThirdByteAccepted = byteTable<thirdByteAccepted>();

bool isFrameHeader(const uint8_t* b) { return b[0] == 0xFF && kSecondByteAccepted[b[1]] && kThirdByteAccepted[b[2]]; }

// A candidate counts when the next frame of the same stream starts where it ends, or when it ends
// at the end of the file or at the ID3v1 tag. `bytes` holds the candidate and `available` bytes
// from it on (at least its four).
enum class Confirmation : uint8_t { confirmed, refused, needsMoreBytes };

Confirmation confirmationIn(const readCache* cache, uint64_t position, const uint8_t* bytes, uint64_t available)
{
    const uint32_t h = bigEndian32(bytes);
    const uint64_t length = frameLengthOf(h);
    const uint64_t fileSize = rcFileSize(cache);
    if (position > fileSize || length > fileSize - position) return Confirmation::refused;
    const uint64_t end = position + length;
    if (end == fileSize) return Confirmation::confirmed;
    if (fileSize - end < kHeaderLength) return Confirmation::refused;
    if (available < length + kHeaderLength) return Confirmation::needsMoreBytes;
    const uint8_t* next = bytes + length;
    if (fileSize - end == kID3v1Length && std::memcmp(next, "TAG", 3) == 0) return Confirmation::confirmed;
    return isFrameHeader(next) && (bigEndian32(next) & kStreamBits) == (h & kStreamBits) ? Confirmation::confirmed
                                                                                         : Confirmation::refused;
}

// The candidate at position with its frame read through the cache: the window moves to it when
// the frame runs past the window's end.
bool confirmedThroughTheCache(readCache* cache, uint64_t position)
{
    uint8_t bytes[kLongestFrame + kHeaderLength];
    const uint64_t left = rcFileSize(cache) - position;  // the caller read four bytes there
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(left, sizeof bytes));
    if (rcReadFromCache(cache, position, count, bytes) != noErr) return false;
    return confirmationIn(cache, position, bytes, count) == Confirmation::confirmed;
}

// Tests, from *position on and up to last, the positions whose four bytes lie inside `valid`
// bytes that stand for the file from windowStart on. No header starts on a byte other than 0xFF,
// so the scan skips to the next 0xFF: it finds what a 4-byte read at every position finds. True
// with *position at a confirmed header; otherwise *position is the first position it did not
// decide.
bool scanBytes(const readCache* cache, const uint8_t* bytes, uint64_t windowStart, uint64_t valid, uint64_t* position,
    uint64_t last, uint32_t* header)
{
    if (bytes == nullptr || valid < kHeaderLength || *position < windowStart) return false;
    const uint64_t endOffset = std::min(valid - kHeaderLength, last - windowStart) + 1;
    uint64_t offset = *position - windowStart;
    constexpr uint64_t kNearby = 16;
    while (offset < endOffset) {
        if (bytes[offset] != 0xFF) {
            // Junk dense in 0xFF bytes is stepped through; a call to memchr only pays off further on.
            const uint64_t nearbyEnd = std::min(offset + kNearby, endOffset);
            while (offset < nearbyEnd && bytes[offset] != 0xFF) ++offset;
            if (offset == nearbyEnd) {
                if (offset == endOffset) break;
                const void* next = std::memchr(bytes + offset, 0xFF, static_cast<size_t>(endOffset - offset));
                if (next == nullptr) {
                    offset = endOffset;
                    break;
                }
                offset = static_cast<uint64_t>(static_cast<const uint8_t*>(next) - bytes);
            }
        }
        if (isFrameHeader(bytes + offset)) {
            const Confirmation confirmation =
                confirmationIn(cache, windowStart + offset, bytes + offset, valid - offset);
            if (confirmation == Confirmation::needsMoreBytes) break;  // decided by the caller
            if (confirmation == Confirmation::confirmed) {
                *position = windowStart + offset;
                *header = bigEndian32(bytes + offset);
                return true;
            }
        }
        ++offset;
    }
    *position = std::max(*position, windowStart + offset);
    return false;
}

bool scanWindow(const readCache* cache, uint64_t* position, uint64_t last, uint32_t* header)
{
    const rcWindowBytes window = rcWindow(cache);
    return scanBytes(cache, window.bytes, window.start, window.count, position, last, header);
}

// Small windows are no way to scan a file: the search reads blocks of its own, straight from it.
constexpr uint32_t kScanBlock = 4096;

enum class BlockScan : uint8_t { found, scanned, undecided, failed };

BlockScan scanBlock(readCache* cache, uint64_t* position, uint64_t last, uint32_t* header)
{
    uint8_t block[kScanBlock];
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kScanBlock, rcFileSize(cache) - *position));
    if (count < kHeaderLength || rcReadFromCache(cache, *position, count, block) != noErr) return BlockScan::failed;
    const uint64_t start = *position;
    if (scanBytes(cache, block, start, count, position, last, header)) return BlockScan::found;
    // Stopped short of the block's last header position: a candidate whose frame runs past it.
    return *position <= last && *position - start <= count - kHeaderLength ? BlockScan::undecided : BlockScan::scanned;
}

}  // namespace

bool mpegFindFirstFrame(readCache* cache, uint64_t start, uint64_t* found, uint32_t* header) noexcept
{
    if (rcFileSize(cache) < kHeaderLength) return false;
    const uint64_t spanEnd =
        start > kLastSearchPosition - kFrameSearchSpan ? kLastSearchPosition : start + kFrameSearchSpan;
    const uint64_t last = std::min({rcFileSize(cache) - kHeaderLength, kLastSearchPosition, spanEnd});
    uint64_t position = start;
    while (position <= last) {
        if (scanWindow(cache, &position, last, header)) {
            *found = position;
            return true;
        }
        if (position > last) break;
        if (rcCapacity(cache) < kScanBlock) {
            const BlockScan scan = scanBlock(cache, &position, last, header);
            if (scan == BlockScan::found) {
                *found = position;
                return true;
            }
            if (scan == BlockScan::scanned) continue;
            // failed: fewer bytes than a block's read asks; the reads below go on a header at a time.
        }
        // Outside the window, four bytes that straddle its end, or a frame that runs past it: a
        // read through the cache, which moves the window here.
        uint8_t bytes[kHeaderLength];
        if (rcReadFromCache(cache, position, kHeaderLength, bytes) != noErr) return false;
        if (isFrameHeader(bytes) && confirmedThroughTheCache(cache, position)) {
            *found = position;
            *header = bigEndian32(bytes);
            return true;
        }
        ++position;
    }
    return false;
}

namespace {

// Whole seconds of `bytes` at `kbits` kbit/s, both divisions truncating; 0 at rate 0.
uint32_t secondsOf(uint64_t bytes, uint32_t kbits)
{
    if (kbits == 0) return 0;
    return saturated32(bytes * 8 / 1000 / kbits);
}

void readStreamFields(audioRecord* record, uint32_t h, uint64_t fileSize, uint64_t position)
{
    const FrameHeader f = fieldsOf(h);
    record->mpeg.version = f.version;
    record->mpeg.layer = f.layer;
    record->mpeg.protectionBit = f.protection;
    record->sampleRate = samplingRateOf(f);
    record->bitRate = bitRateOf(f);
    record->channelMode = f.channelMode;
    record->channels = f.channelMode == kChannelModeMono ? 1 : 2;
    record->durationSeconds = secondsOf(fileSize - position, record->bitRate);
    record->isVbr = 0;
    record->extras.codec = f.layer == kLayer2 ? amdCodecMP2 : amdCodecMP3;
}

uint32_t truncatedBitRate(double kbits)
{
    if (!(kbits > 0.0)) return 0;  // negative, zero and not a number
    if (kbits >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(kbits);
}

// What a "Xing", "Info" or "VBRI" header says of the whole stream.
struct StreamSummary {
    uint32_t frames = 0;
    uint64_t bytes = 0;  // the stream's bytes: the header's count, else from the header to the end
    bool variable = false;
    std::optional<lameTag> lame;
    std::optional<uint32_t> delay;  // "VBRI"'s, where there is no LAME extension
};

// The "Xing" fields that the flags say are there, each 4 bytes but the 100-byte table.
constexpr uint32_t kXingTocFlag = 0x4;
constexpr uint32_t kXingQualityFlag = 0x8;
constexpr uint64_t kXingTocLength = 100;

// The LAME extension behind the "Xing" fields, read from the frame's first bytes.
std::optional<lameTag> lameTagBehind(
    readCache* cache, uint32_t h, uint64_t framePosition, uint64_t xingDistance, uint32_t flags)
{
    const uint64_t extension = xingDistance + 8 + ((flags & kXingFramesFlag) != 0 ? 4 : 0) +
        ((flags & kXingBytesFlag) != 0 ? 4 : 0) + ((flags & kXingTocFlag) != 0 ? kXingTocLength : 0) +
        ((flags & kXingQualityFlag) != 0 ? 4 : 0);
    const uint64_t count =
        std::min<uint64_t>({kLameTagFrameBytes, frameLengthOf(h), rcFileSize(cache) - framePosition});
    uint8_t frame[kLameTagFrameBytes];
    lameTag tag;
    if (rcReadFromCache(cache, framePosition, static_cast<uint32_t>(count), frame) != noErr ||
        !lameReadTag(frame, static_cast<size_t>(count), static_cast<size_t>(extension), &tag))
        return std::nullopt;
    return tag;
}

bool xingSummary(readCache* cache, uint32_t h, uint64_t framePosition, StreamSummary* summary)
{
    const FrameHeader f = fieldsOf(h);
    const bool mono = f.channelMode == kChannelModeMono;
    const uint64_t distance = f.version == kVersion1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const uint64_t x = framePosition + distance;
    uint8_t xing[kXingLength];
    if (rcReadFromCache(cache, x, kXingLength - 4, xing) != noErr) return false;
    const bool variable = std::memcmp(xing, "Xing", 4) == 0;
    if (!variable && std::memcmp(xing, "Info", 4) != 0) return false;
    const uint32_t flags = bigEndian32(xing + 4);
    const uint32_t frames = bigEndian32(xing + 8);
    if ((flags & kXingFramesFlag) == 0 || frames == 0) return false;
    summary->frames = frames;
    summary->variable = variable;
    summary->bytes = rcFileSize(cache) - x;  // the read succeeded, so x lies within the file
    if ((flags & kXingBytesFlag) != 0 && rcReadFromCache(cache, x + 12, 4, xing + 12) == noErr) {
        const uint32_t bytes = bigEndian32(xing + 12);
        if (bytes != 0) summary->bytes = bytes;
    }
    summary->lame = lameTagBehind(cache, h, framePosition, distance, flags);
    return true;
}

bool vbriSummary(readCache* cache, uint64_t framePosition, StreamSummary* summary)
{
    uint8_t vbri[kVbriLength];
    if (rcReadFromCache(cache, framePosition + kVbriDistance, kVbriLength, vbri) != noErr) return false;
    if (std::memcmp(vbri, "VBRI", 4) != 0) return false;
    const uint32_t frames = bigEndian32(vbri + kVbriFrames);
    if (frames == 0) return false;
    summary->frames = frames;
    summary->variable = true;
    summary->delay = bigEndian16(vbri + kVbriDelay);
    const uint32_t bytes = bigEndian32(vbri + kVbriBytes);
    summary->bytes = bytes != 0 ? bytes : rcFileSize(cache) - framePosition - kVbriDistance;
    return true;
}

// The rate of the header's table that lies nearest to kbits.
uint32_t nearestBitRate(FrameHeader f, double kbits)
{
    uint32_t nearest = bitRateOf(f);
    double distance = std::abs(kbits - nearest);
    for (uint8_t index = 1; index <= kLastBitRateIndex; ++index) {
        f.bitRateIndex = index;
        const double d = std::abs(kbits - bitRateOf(f));
        if (d < distance) {
            distance = d;
            nearest = bitRateOf(f);
        }
    }
    return nearest;
}

// A CBR stream's rate is its audio frames': writers put the "Info" header into a frame of the
// smallest rate that holds it (ffmpeg: 64 kbit/s before 32 kbit/s frames). The frame behind it
// tells; without one, the header's byte and frame counts; else the header frame's own rate.
uint32_t constantBitRate(
    readCache* cache, uint32_t h, uint64_t framePosition, const StreamSummary& summary, uint64_t samples, uint32_t rate)
{
    uint8_t next[kHeaderLength];
    if (rcReadFromCache(cache, framePosition + frameLengthOf(h), kHeaderLength, next) == noErr && isFrameHeader(next) &&
        (bigEndian32(next) & kStreamBits) == (h & kStreamBits))
        return bitRateOf(fieldsOf(bigEndian32(next)));
    // The byte count covers the header's own frame, the frame count does not.
    const uint64_t headerFrame = frameLengthOf(h);
    if (samples == 0 || summary.bytes <= headerFrame) return bitRateOf(fieldsOf(h));
    const double counted = static_cast<double>(summary.bytes - headerFrame) * 8.0 * rate /
        static_cast<double>(samples) / static_cast<double>(kMillisecondsPerSecond);
    return nearestBitRate(fieldsOf(h), counted);
}

// What the LAME extension or "VBRI" say of the encoder into the record, and the length: with both
// the delay and the padding known, the samples between them (what a gapless player plays), else
// every frame's samples.
void storeEncoderFields(audioRecord* record, const StreamSummary& summary, uint64_t samples)
{
    recordExtras& extras = record->extras;
    uint64_t played = samples;
    if (summary.lame) {
        const lameTag& lame = *summary.lame;
        extras.encoderSettings = lame.settings;
        extras.encoderDelay = lame.delay;
        extras.encoderPadding = lame.padding;
        if (uint64_t{lame.delay} + lame.padding < samples) played = samples - lame.delay - lame.padding;
        // Gains a tag gives stand: a scanner wrote them after the encoder.
        recordReplayGain& gains = extras.replayGain;
        if (!gains.trackGainDb) gains.trackGainDb = lame.replayGain.trackGainDb;
        if (!gains.albumGainDb) gains.albumGainDb = lame.replayGain.albumGainDb;
        if (!gains.trackPeak) gains.trackPeak = lame.replayGain.trackPeak;
    } else if (summary.delay) {
        extras.encoderDelay = summary.delay;
    }
    record->durationMs = played * kMillisecondsPerSecond / record->sampleRate;
}

// Step 6: the whole stream's numbers from the header in the first frame, when it has one. The
// frame count gives the duration, exactly; a variable stream also gets its average bit rate.
// False when there is no such header.
bool readStreamSummary(audioRecord* record, readCache* cache, uint32_t h, uint64_t framePosition)
{
    const FrameHeader f = fieldsOf(h);
    StreamSummary summary;
    if (!xingSummary(cache, h, framePosition, &summary) && !vbriSummary(cache, framePosition, &summary)) return false;
    const uint32_t rate = record->sampleRate;
    const uint64_t samples = uint64_t{summary.frames} * samplesPerFrame(f);
    storeEncoderFields(record, summary, samples);
    record->durationSeconds = saturated32(record->durationMs / kMillisecondsPerSecond);
    if (!summary.variable) {
        record->bitRate = constantBitRate(cache, h, framePosition, summary, samples, rate);
        return true;
    }
    const float bytesPerFrame = static_cast<float>(summary.bytes) / static_cast<float>(summary.frames);
    const float product = static_cast<float>(rate) * bytesPerFrame;
    record->bitRate =
        truncatedBitRate(static_cast<double>(product) / (halfFrames(f) ? kBitRateDivisor576 : kBitRateDivisor1152));
    record->isVbr = 1;
    return true;
}

bool hasText(const NMBStringRef& text) { return NMBStringGetLength(text) > 0; }

// Taggers that prepend a new tag may leave the old one behind it: "ID3", a version, flags and a
// synchsafe size. It is stepped over, not read.
uint64_t behindFurtherTags(readCache* cache, uint64_t position)
{
    constexpr uint32_t kTagHeaderLength = 10;
    uint8_t header[kTagHeaderLength];
    while (rcReadFromCache(cache, position, kTagHeaderLength, header) == noErr && std::memcmp(header, "ID3", 3) == 0 &&
        header[3] != 0xFF && header[4] != 0xFF && (header[6] | header[7] | header[8] | header[9]) < 0x80) {
        position += kTagHeaderLength + uint64_t{synchsafe32(header + 6)};
    }
    return position;
}

// A download cut inside its first frame: a header right behind the tags whose frame runs past
// the end. Its fields are what there is of the stream; the tags in front are intact.
bool cutFrameAt(readCache* cache, uint64_t position, uint32_t* header)
{
    uint8_t bytes[kHeaderLength];
    if (rcReadFromCache(cache, position, kHeaderLength, bytes) != noErr || !isFrameHeader(bytes)) return false;
    if (frameLengthOf(bigEndian32(bytes)) <= rcFileSize(cache) - position) return false;
    *header = bigEndian32(bytes);
    return true;
}

// A stream with no "Xing" or "VBRI" header may still change its rate from frame to frame, which
// the first frame does not tell. Frames are sampled where the reads cost little: the first ones,
// in the window the frame search left, and the last ones, in one block at the end that the tag
// reads behind it find in the cache. Only when their rates differ are a few blocks from inside
// the stream read, and the length follows from the average frame size.
constexpr uint32_t kSampleBlock = 4096;
constexpr uint32_t kMostFramesPerSample = 256;
constexpr uint32_t kInnerSamples = 8;
constexpr double kEndWeight = 0.5;

// What the frames of one sample showed.
struct FrameSample {
    uint64_t frames = 0;
    uint64_t bytes = 0;
};

struct StreamSampling {
    uint32_t header = 0;  // the first frame's
    // The sum over the samples of frames per byte. A block at a byte position lands in large frames
    // as often as they fill the stream, so the mean of its frames per byte, not of its frame
    // length, gives the stream's frame count from its bytes.
    // The first and the last sample stand for half the bytes an inner one stands for.
    double framesPerByte = 0;
    double weights = 0;
    bool ratesDiffer = false;
};

// The length of the frame whose header of the stream starts at `at` with its four bytes in the
// block; 0 when none does. `stream` is an accepted header's: a header that shares its bits is
// accepted too unless its bit-rate index is 0 or 15, whose length in the table is 0.
uint32_t streamFrameLength(const uint8_t* bytes, uint64_t count, uint64_t at, uint32_t stream)
{
    if (at > count || count - at < kHeaderLength) return 0;
    const uint32_t h = bigEndian32(bytes + at);
    if ((h & kStreamBits) != stream) return 0;
    const uint32_t length = kFrameLengths[frameLengthIndex(h)];
    return length == 0 ? 0 : length + (h >> kPaddingBit & 0x1);
}

// The frames in `bytes` from the first header that the frame behind it confirms, as far as they
// lie whole in the block.
void sampleFrames(const uint8_t* bytes, uint64_t count, double weight, StreamSampling* sampling)
{
    const uint32_t stream = sampling->header & kStreamBits;
    uint64_t at = 0;
    for (;; ++at) {
        const void* next = at < count ? std::memchr(bytes + at, 0xFF, static_cast<size_t>(count - at)) : nullptr;
        if (next == nullptr) return;
        at = static_cast<uint64_t>(static_cast<const uint8_t*>(next) - bytes);
        const uint32_t length = streamFrameLength(bytes, count, at, stream);
        if (length != 0 && streamFrameLength(bytes, count, at + length, stream) != 0) break;
    }
    FrameSample sample;
    // Within one version and layer, each index names another rate.
    const uint32_t firstRate = sampling->header & kBitRateBits;
    while (sample.frames < kMostFramesPerSample) {
        const uint32_t length = streamFrameLength(bytes, count, at, stream);
        if (length == 0 || length > count - at) break;
        ++sample.frames;
        sample.bytes += length;
        if ((bigEndian32(bytes + at) & kBitRateBits) != firstRate) sampling->ratesDiffer = true;
        at += length;
    }
    if (sample.frames == 0) return;
    sampling->framesPerByte += weight * static_cast<double>(sample.frames) / static_cast<double>(sample.bytes);
    sampling->weights += weight;
}

// The first frames, from the bytes the cache holds.
void sampleFirstFrames(readCache* cache, uint64_t framePosition, StreamSampling* sampling)
{
    const rcWindowBytes window = rcWindow(cache);
    if (window.bytes == nullptr || framePosition < window.start || framePosition - window.start >= window.count) return;
    const uint64_t offset = framePosition - window.start;
    sampleFrames(window.bytes + offset, window.count - offset, kEndWeight, sampling);
}

// A block inside the stream, read beside the window: nothing else reads there.
void sampleBlockAt(readCache* cache, uint64_t position, uint64_t end, double weight, StreamSampling* sampling)
{
    uint8_t block[kSampleBlock];
    if (position >= end) return;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kSampleBlock, end - position));
    if (rcReadKeepingWindow(cache, position, count, block) == noErr) sampleFrames(block, count, weight, sampling);
}

// The last block of the file, tags and all: the frames in it end where the tags start. It stays
// in the window for the tag reads behind.
void sampleLastFrames(readCache* cache, uint64_t framePosition, StreamSampling* sampling)
{
    const uint64_t fileSize = rcFileSize(cache);
    const uint64_t from = fileSize - std::min<uint64_t>(fileSize - framePosition, kSampleBlock);
    if (from <= framePosition) return;
    const auto count = static_cast<uint32_t>(fileSize - from);
    if (count > rcCapacity(cache)) {
        sampleBlockAt(cache, from, fileSize, kEndWeight, sampling);
    } else if (const uint8_t* block = rcReadInPlace(cache, from, count)) {
        sampleFrames(block, count, kEndWeight, sampling);
    }
}

// Rates that differ: blocks spread over the stream's inside, and the length and average rate from
// the average frame size. False when the frames showed one rate.
bool estimateVariableStream(
    audioRecord* record, readCache* cache, uint64_t framePosition, uint64_t streamBytes, StreamSampling* sampling)
{
    if (!sampling->ratesDiffer) return false;
    for (uint32_t i = 1; i <= kInnerSamples; ++i) {
        const uint64_t at = framePosition + streamBytes / (kInnerSamples + 1) * i;
        sampleBlockAt(cache, at, framePosition + streamBytes, 1.0, sampling);
    }
    const FrameHeader f = fieldsOf(sampling->header);
    const double frames = static_cast<double>(streamBytes) * sampling->framesPerByte / sampling->weights;
    const double milliseconds =
        frames * samplesPerFrame(f) * static_cast<double>(kMillisecondsPerSecond) / samplingRateOf(f);
    if (!(milliseconds >= 1.0) || milliseconds > 1e15) return false;
    record->durationMs = static_cast<uint64_t>(milliseconds);
    record->durationSeconds = saturated32(record->durationMs / kMillisecondsPerSecond);
    // kbit/s are bits a millisecond.
    record->bitRate = truncatedBitRate(static_cast<double>(streamBytes) * 8.0 / milliseconds);
    record->isVbr = 1;
    return true;
}

// Everything between opening the cache and closing it.
bool readOpenFile(audioRecord* record, readCache* cache)
{
    uint8_t start[kHeaderLength];
    if (rcReadFromCache(cache, 0, kHeaderLength, start) != noErr) return false;
    uint64_t position = 0;
    bool tagHasText = false;
    if (std::memcmp(start, "ID3", 3) == 0) {
        id3v2ReadTags(record, &position, cache);
        tagHasText =
            hasText(record->title) || hasText(record->artist) || hasText(record->album) || hasText(record->comment);
        position = behindFurtherTags(cache, position);
    }
    uint64_t framePosition = 0;
    uint32_t header = 0;
    if (!mpegFindFirstFrame(cache, position, &framePosition, &header)) {
        if (position == 0 || !cutFrameAt(cache, position, &header)) return false;
        framePosition = position;
    }
    readStreamFields(record, header, rcFileSize(cache), framePosition);
    id3TimeSyncedLyricsInFrames(record, samplesPerFrame(fieldsOf(header)), record->sampleRate);
    const bool counted = readStreamSummary(record, cache, header, framePosition);
    StreamSampling sampling{header};
    if (!counted) {
        sampleFirstFrames(cache, framePosition, &sampling);
        sampleLastFrames(cache, framePosition, &sampling);  // before the tag reads at the end
    }
    // An APEv2 tag at the end (looked for only where the texts or the length need it) gives its
    // texts before ID3v1's, and is no part of the stream, nor is an ID3v1 tag that is read.
    apeTagPlace ape;
    const bool apeTag = (!tagHasText || !counted) && apeFindTag(cache, &ape) && ape.start > framePosition;
    if (!tagHasText && apeTag) tagHasText = apeReadTag(cache, ape, record);
    const bool endTag = !tagHasText && id3v1ReadTag(record, cache);
    // Every tag item includes an ID3v1 tag whose texts the tags in front made unneeded.
    if (!endTag && tagHasText && rcRequest(cache).allTags) id3v1ListTagItems(record, cache);
    if (!counted) {
        uint64_t streamBytes = rcFileSize(cache) - framePosition;
        if (apeTag) {
            streamBytes = ape.start - framePosition;
            record->durationSeconds = secondsOf(streamBytes, record->bitRate);
        } else if (endTag && streamBytes >= kID3v1Length) {
            streamBytes -= kID3v1Length;
        }
        if (estimateVariableStream(record, cache, framePosition, streamBytes, &sampling)) return true;
        // kbit/s are bits a millisecond: exact for a stream of one constant rate.
        constexpr uint64_t kBitsPerByte = 8;
        record->durationMs = scaledQuotient(streamBytes, kBitsPerByte, record->bitRate);
    }
    return true;
}

}  // namespace

bool mpegGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readOpenFile(record, cache); });
}
