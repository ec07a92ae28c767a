// MPEG audio stream analysis: the leading ID3v2 tag, the first frame header, the
// "Xing" header and the ID3v1 tag at the end of the file.

#include "metadata/mp3tags.h"
#include "metadata/byteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>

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
// Positions are 32-bit: the search covers no more of a file than this.
constexpr uint64_t kLastSearchPosition = 0xFFFFFFFF;

constexpr uint32_t kXingLength = 12;
constexpr uint32_t kXingFramesFlag = 0x1;
// kbit/s = bytes per frame × 8 × (frames per second = sampling rate ÷ samples per frame) ÷ 1000,
// so bytes per frame × sampling rate ÷ 144000 for frames of 1152 samples, ÷ 72000 for 576.
constexpr double kBitRateDivisor1152 = 144000.0;
constexpr double kBitRateDivisor576 = 72000.0;

// ID3v1: the last 128 bytes, "TAG" and fields at fixed offsets.
constexpr uint32_t kID3v1Length = 128;
constexpr size_t kID3v1Title = 3;
constexpr size_t kID3v1Artist = 33;
constexpr size_t kID3v1Album = 63;
constexpr size_t kID3v1Year = 93;
constexpr size_t kID3v1Comment = 97;
constexpr size_t kID3v1TextLength = 30;
constexpr size_t kID3v1YearLength = 4;
constexpr size_t kID3v11CommentLength = 28;
constexpr size_t kID3v11Zero = 125;  // 0 in ID3v1.1, where the track follows
constexpr size_t kID3v11Track = 126;
constexpr size_t kID3v1Genre = 127;

struct FrameHeader {
    uint8_t version;
    uint8_t layer;
    uint8_t protection;
    uint8_t bitRateIndex;
    uint8_t samplingIndex;
    uint8_t channelMode;
};

FrameHeader fieldsOf(uint32_t h)
{
    return {static_cast<uint8_t>(h >> 19 & 0x3), static_cast<uint8_t>(h >> 17 & 0x3),
        static_cast<uint8_t>(h >> 16 & 0x1), static_cast<uint8_t>(h >> 12 & 0xF), static_cast<uint8_t>(h >> 10 & 0x3),
        static_cast<uint8_t>(h >> 6 & 0x3)};
}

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

// Tests, from *position on and up to last, the positions whose four bytes lie inside the cache
// window, straight in its buffer. No header starts on a byte other than 0xFF, so the scan skips
// to the next 0xFF: it finds what a 4-byte read at every position finds. True with *position at
// a header; otherwise *position is the first position it did not test.
bool scanWindow(const readCache* cache, uint64_t* position, uint64_t last, uint32_t* header)
{
    const uint64_t windowStart = cache->windowStart;
    if (cache->buffer == nullptr || cache->valid < kHeaderLength || *position < windowStart) return false;
    const uint64_t endOffset = std::min(uint64_t{cache->valid} - kHeaderLength, last - windowStart) + 1;
    uint64_t offset = *position - windowStart;
    const uint8_t* bytes = cache->buffer.get();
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
            *position = windowStart + offset;
            *header = bigEndian32(bytes + offset);
            return true;
        }
        ++offset;
    }
    *position = std::max(*position, windowStart + offset);
    return false;
}

}  // namespace

bool mp3FindFirstFrame(readCache* cache, uint64_t start, uint64_t* found, uint32_t* header) noexcept
{
    if (cache->fileSize < kHeaderLength) return false;
    const uint64_t last = std::min(cache->fileSize - kHeaderLength, kLastSearchPosition);
    uint64_t position = start;
    while (position <= last) {
        if (scanWindow(cache, &position, last, header)) {
            *found = position;
            return true;
        }
        if (position > last) break;
        // Outside the window, or four bytes that straddle its end: a read through the cache,
        // which moves the window here.
        uint8_t bytes[kHeaderLength];
        if (rcReadFromCache(cache, position, kHeaderLength, bytes) != noErr) return false;
        if (isFrameHeader(bytes)) {
            *found = position;
            *header = bigEndian32(bytes);
            return true;
        }
        ++position;
    }
    return false;
}

namespace {

uint32_t clampedTo32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

// Whole seconds of `bytes` at `kbits` kbit/s, both divisions truncating; 0 at rate 0.
uint32_t secondsOf(uint64_t bytes, uint32_t kbits)
{
    if (kbits == 0) return 0;
    return clampedTo32(bytes * 8 / 1000 / kbits);
}

void readStreamFields(audioTags* record, uint32_t h, uint64_t fileSize, uint64_t position)
{
    const FrameHeader f = fieldsOf(h);
    record->mp3Version = f.version;
    record->mp3Layer = f.layer;
    record->mp3HasCRC = f.protection;
    if (f.version == kVersion25) {
        record->mp3SamplingRate = mp3v25SamplingRateArray[f.samplingIndex];
        record->mp3BitRate = mp3v2L23BitRateArray[f.bitRateIndex];
    } else if (f.version == kVersion2) {
        record->mp3SamplingRate = mp3v20SamplingRateArray[f.samplingIndex];
        record->mp3BitRate = mp3v2L23BitRateArray[f.bitRateIndex];
    } else {
        record->mp3SamplingRate = mp3v10SamplingRateArray[f.samplingIndex];
        record->mp3BitRate =
            f.layer == kLayer2 ? mp3v1L2BitRateArray[f.bitRateIndex] : mp3v1L3BitRateArray[f.bitRateIndex];
    }
    record->mp3ChannelMode = f.channelMode;
    record->mp3SongLen = secondsOf(fileSize - position, record->mp3BitRate);
    record->mp3HasVBR = 0;
}

uint32_t truncatedBitRate(double kbits)
{
    if (!(kbits > 0.0)) return 0;  // negative, zero and not a number
    if (kbits >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(kbits);
}

// Step 6: the averages of a "Xing" header behind the first frame's side information.
void readXingHeader(audioTags* record, readCache* cache, uint32_t h, uint64_t framePosition)
{
    const FrameHeader f = fieldsOf(h);
    const bool mono = f.channelMode == kChannelModeMono;
    const uint64_t distance = f.version == kVersion1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const uint64_t x = framePosition + distance;
    uint8_t xing[kXingLength];
    if (rcReadFromCache(cache, x, kXingLength, xing) != noErr) return;
    if (std::memcmp(xing, "Xing", 4) != 0) return;
    const uint32_t flags = bigEndian32(xing + 4);
    const uint32_t frames = bigEndian32(xing + 8);
    if ((flags & kXingFramesFlag) == 0 || frames == 0) return;

    const uint64_t bytes = cache->fileSize - x;  // the read succeeded, so x lies within the file
    const float bytesPerFrame = static_cast<float>(bytes) / static_cast<float>(frames);
    const float product = static_cast<float>(record->mp3SamplingRate) * bytesPerFrame;
    const bool halfFrames =
        f.version != kVersion1 && f.layer == kLayer3;  // Layer III of MPEG-2 and 2.5: 576 samples a frame
    record->mp3BitRate =
        truncatedBitRate(static_cast<double>(product) / (halfFrames ? kBitRateDivisor576 : kBitRateDivisor1152));
    uint32_t seconds = secondsOf(bytes, record->mp3BitRate);
    if (seconds != 0) --seconds;
    record->mp3SongLen = seconds;
    record->mp3HasVBR = 1;
}

// An ID3v1 text: from the field's first byte to its last that is neither 0 nor a blank; null
// when there is none.
NMBStringRef id3v1Text(const uint8_t* field, size_t length)
{
    while (length > 0 && (field[length - 1] == 0 || field[length - 1] == ' ')) --length;
    if (length == 0) return {};
    return NMBStringFromCString(reinterpret_cast<const char*>(field), static_cast<int32_t>(length));
}

void storeIfPresent(NMBStringRef* field, NMBStringRef&& text)
{
    if (!text.isNull()) *field = std::move(text);
}

void readID3v1(audioTags* record, readCache* cache)
{
    if (cache->fileSize < kID3v1Length) return;
    uint8_t tag[kID3v1Length];
    if (rcReadFromCache(cache, cache->fileSize - kID3v1Length, kID3v1Length, tag) != noErr) return;
    if (std::memcmp(tag, "TAG", 3) != 0) return;
    record->mp3TagVersion = 1;
    storeIfPresent(&record->mp3SongTitleString, id3v1Text(tag + kID3v1Title, kID3v1TextLength));
    storeIfPresent(&record->mp3ArtistString, id3v1Text(tag + kID3v1Artist, kID3v1TextLength));
    storeIfPresent(&record->mp3AlbumString, id3v1Text(tag + kID3v1Album, kID3v1TextLength));
    const NMBStringRef year =
        NMBStringFromCString(reinterpret_cast<const char*>(tag + kID3v1Year), static_cast<int32_t>(kID3v1YearLength));
    record->mp3Year = static_cast<uint16_t>(static_cast<uint32_t>(NMBStringGetIntValue(year)));
    size_t commentLength = kID3v1TextLength;
    if (tag[kID3v11Zero] == 0 && tag[kID3v11Track] != 0) {
        record->mp3TheTrack = tag[kID3v11Track];
        commentLength = kID3v11CommentLength;
    }
    storeIfPresent(&record->mp3CommentString, id3v1Text(tag + kID3v1Comment, commentLength));
    const auto genre = static_cast<int8_t>(tag[kID3v1Genre]);
    record->mp3Genre = genre;
    record->mp3Genre2String = mp3GenreNameForCode(genre);
}

bool hasText(const NMBStringRef& text) { return NMBStringGetLength(text) > 0; }

// Everything between opening the cache and closing it.
bool readOpenFile(audioTags* record, readCache* cache)
{
    uint8_t start[kHeaderLength];
    if (rcReadFromCache(cache, 0, kHeaderLength, start) != noErr) return false;
    uint64_t position = 0;
    bool tagHasText = false;
    if (std::memcmp(start, "ID3", 3) == 0) {
        mp3ReadV2Tags(record, &position, cache);
        tagHasText = hasText(record->mp3SongTitleString) || hasText(record->mp3ArtistString) ||
            hasText(record->mp3AlbumString) || hasText(record->mp3CommentString);
    }
    uint64_t framePosition = 0;
    uint32_t header = 0;
    if (!mp3FindFirstFrame(cache, position, &framePosition, &header)) return false;
    readStreamFields(record, header, cache->fileSize, framePosition);
    readXingHeader(record, cache, header, framePosition);
    if (!tagHasText) readID3v1(record, cache);
    return true;
}

}  // namespace

bool mp3GetFileInfo(const NMBStringRef& path, audioTags* record) noexcept
{
    const FSIORefNum fork = feOpenExistingDataFile(path, 0);
    if (fork == 0) return false;
    readCache cache;
    const bool read = rcOpenCache(&cache, fork, rcReaderCapacity()) == noErr && readOpenFile(record, &cache);
    rcCloseCacheAndFile(&cache);
    return read;
}
