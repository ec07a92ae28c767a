#include "metadata/xiph/flacTags.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/tags/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kFlacSignature[] = {'f', 'L', 'a', 'C'};
constexpr uint64_t kId3HeaderLength = 10;
constexpr uint8_t kId3FooterFlag = 0x10;
// A file with more blocks than this is no FLAC file a tool wrote.
constexpr uint32_t kMaxFlacBlocks = 1 << 16;
constexpr uint8_t kLastBlockFlag = 0x80;

// Where the FLAC stream begins: behind a leading ID3v2 tag, header, footer and all.
uint64_t streamStart(readCache* cache)
{
    uint8_t header[kId3HeaderLength];
    if (rcReadFromCache(cache, 0, sizeof header, header) != noErr || std::memcmp(header, "ID3", 3) != 0) return 0;
    const uint64_t footer = (header[5] & kId3FooterFlag) != 0 ? kId3HeaderLength : 0;
    return kId3HeaderLength + synchsafe32(header + 6) + footer;
}

struct BlockHeader {
    bool last = false;
    uint8_t type = 0;
    uint32_t length = 0;
};

BlockHeader blockHeaderOf(const uint8_t* bytes)
{
    return {(bytes[0] & kLastBlockFlag) != 0, static_cast<uint8_t>(bytes[0] & ~kLastBlockFlag), bigEndian24(bytes + 1)};
}

void readPicture(readCache* cache, uint64_t body, uint32_t length, audioRecord* record, vorbisPictureChoice* pictures)
{
    const auto read = [&](uint64_t offset, uint32_t count, uint8_t* out) {
        return rcReadFromCache(cache, body + offset, count, out) == noErr;
    };
    flacPictureLayout layout;
    if (!flacReadPictureLayout(length, read, &layout) || !vorbisWantsPicture(*pictures, layout.type)) return;
    Handle picture = amdReadPicture(cache, body + layout.dataOffset, layout.dataLength, pictures->wanted);
    vorbisStorePicture(record, pictures, layout.type, std::move(picture), layout.dataLength);
}

// A cut comment block gives the comments it holds.
void readComments(readCache* cache, uint64_t body, uint32_t length, audioRecord* record, vorbisPictureChoice* pictures)
{
    const uint64_t held = std::min<uint64_t>(length, rcFileSize(cache) - body);
    const Handle block = rcReadBlockFromCache(cache, body, static_cast<uint32_t>(held));
    if (block) vorbisReadComments(block->data(), block->size(), record, pictures);
}

bool readFlac(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint64_t position = streamStart(cache);
    uint8_t signature[sizeof kFlacSignature];
    if (position > fileSize || rcReadFromCache(cache, position, sizeof signature, signature) != noErr ||
        std::memcmp(signature, kFlacSignature, sizeof signature) != 0)
        return false;
    position += sizeof signature;

    uint8_t first[kFlacBlockHeaderLength + kFlacStreamInfoLength];
    if (rcReadFromCache(cache, position, sizeof first, first) != noErr) return false;
    const BlockHeader streamInfoHeader = blockHeaderOf(first);
    if (streamInfoHeader.type != kFlacBlockStreamInfo || streamInfoHeader.length < kFlacStreamInfoLength) return false;
    uint8_t streamInfoBytes[kFlacStreamInfoLength];
    std::memcpy(streamInfoBytes, first + kFlacBlockHeaderLength, kFlacStreamInfoLength);
    const flacStreamInfo info = flacParseStreamInfo(streamInfoBytes);
    if (info.sampleRate == 0) return false;

    vorbisPictureChoice pictures;
    pictures.wanted = rcRequest(cache).picture;
    BlockHeader header = streamInfoHeader;
    // The blocks follow each other by their lengths up to the one flagged last.
    for (uint32_t blocks = 0; blocks < kMaxFlacBlocks; ++blocks) {
        const uint64_t body = position + kFlacBlockHeaderLength;
        if (header.length > fileSize - body) {
            // A block cut by the end of the file: what it holds of comments still counts.
            if (header.type == kFlacBlockVorbisComment) readComments(cache, body, header.length, record, &pictures);
            position = fileSize;
            break;
        }
        if (header.type == kFlacBlockVorbisComment) readComments(cache, body, header.length, record, &pictures);
        if (header.type == kFlacBlockPicture) readPicture(cache, body, header.length, record, &pictures);
        position = body + header.length;
        if (header.last || header.type == kFlacBlockInvalid) break;
        uint8_t next[kFlacBlockHeaderLength];
        if (fileSize - position < kFlacBlockHeaderLength ||
            rcReadFromCache(cache, position, sizeof next, next) != noErr)
            break;
        header = blockHeaderOf(next);
    }

    record->sampleRate = info.sampleRate;
    record->channels = info.channels;
    record->channelMode = amdChannelModeOfCount(info.channels);
    record->bitsPerSample = info.bitsPerSample;
    flacStoreLength(record, info.totalSamples, info.sampleRate, fileSize - std::min(position, fileSize));
    return true;
}

}  // namespace

flacStreamInfo flacParseStreamInfo(const uint8_t (&bytes)[kFlacStreamInfoLength]) noexcept
{
    // Behind the block and frame size bounds: 20 bits of rate, 3 of channels less one, 5 of
    // bits per sample less one, 36 of total samples.
    const uint8_t* b = bytes + 10;
    flacStreamInfo info;
    info.sampleRate = static_cast<uint32_t>(b[0]) << 12 | static_cast<uint32_t>(b[1]) << 4 | b[2] >> 4;
    info.channels = static_cast<uint16_t>(((b[2] >> 1) & 0x07) + 1);
    info.bitsPerSample = static_cast<uint16_t>(((b[2] & 0x01) << 4 | b[3] >> 4) + 1);
    info.totalSamples = static_cast<uint64_t>(b[3] & 0x0F) << 32 | static_cast<uint64_t>(bigEndian32(b + 4));
    return info;
}

void flacStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept
{
    if (record == nullptr || samples == 0 || rate == 0) return;
    // In two parts, so that no sample count a granule position can claim overflows.
    const uint64_t seconds = samples / rate;
    const uint64_t restMs = (samples % rate * 1000 + rate / 2) / rate;
    record->durationMs = seconds > (UINT64_MAX - restMs) / 1000 ? UINT64_MAX : seconds * 1000 + restMs;
    record->durationSeconds = saturated32(seconds);
    const double kbits = static_cast<double>(streamBytes) * 8.0 * rate / static_cast<double>(samples) / 1000.0;
    record->bitRate = static_cast<uint32_t>(std::min(std::round(kbits), double{UINT32_MAX}));
}

void flacReadBlockInMemory(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept
{
    if (bytes == nullptr || count < kFlacBlockHeaderLength) return;
    const BlockHeader header = blockHeaderOf(bytes);
    const uint8_t* body = bytes + kFlacBlockHeaderLength;
    const size_t held = std::min<size_t>(header.length, count - kFlacBlockHeaderLength);
    if (header.type == kFlacBlockVorbisComment) vorbisReadComments(body, held, record, pictures);
    if (header.type == kFlacBlockPicture) flacStorePictureBlock(body, held, record, pictures);
}

bool flacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readFlac(cache, record); });
}
