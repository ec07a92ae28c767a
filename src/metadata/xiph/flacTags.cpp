#include "metadata/xiph/flacTags.h"

#include "metadata/xiph/flacBlocks.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/tags/chapterList.h"
#include "metadata/tags/pictures.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kFlacSignature[] = {'f', 'L', 'a', 'C'};
constexpr uint64_t kId3HeaderLength = 10;
constexpr uint8_t kId3FooterFlag = 0x10;
// A file with more blocks than this is no FLAC file a tool wrote.
constexpr uint32_t kMaxFlacBlocks = 1 << 16;

// Where the FLAC stream begins: behind a leading ID3v2 tag, header, footer and all.
uint64_t streamStart(readCache* cache)
{
    uint8_t header[kId3HeaderLength];
    if (rcReadFromCache(cache, 0, sizeof header, header) != noErr || std::memcmp(header, "ID3", 3) != 0) return 0;
    const uint64_t footer = (header[5] & kId3FooterFlag) != 0 ? kId3HeaderLength : 0;
    return kId3HeaderLength + synchsafe32(header + 6) + footer;
}

void readPicture(readCache* cache, uint64_t body, uint32_t length, audioRecord* record, vorbisPictureChoice* pictures)
{
    const auto read = [&](uint64_t offset, uint32_t count, uint8_t* out) {
        return rcReadFromCache(cache, body + offset, count, out) == noErr;
    };
    flacPictureLayout layout;
    flacPictureTexts texts;
    if (!flacReadPictureLayout(length, read, &layout) || !flacReadPictureTexts(layout, read, &texts)) return;
    const uint64_t data = body + layout.dataOffset;
    if (!vorbisWantsPicture(*pictures, layout.type)) {
        // Listed by the head that the cache holds already, else by the block's fields: no read
        // of its own.
        const uint32_t headLength = std::min<uint32_t>(layout.dataLength, kPictureHeadBytes);
        const uint8_t* held = rcBytesInCache(cache, data, headLength);
        flacListPicture(
            layout, texts, held != nullptr ? std::span(held, headLength) : std::span<const uint8_t>(), record);
        return;
    }
    Handle picture = amdReadPicture(cache, data, layout.dataLength, pictures->wanted);
    flacListPicture(layout, texts, picture ? std::span<const uint8_t>(*picture) : std::span<const uint8_t>(), record);
    vorbisStorePicture(record, pictures, layout.type, std::move(picture), layout.dataLength);
}

void readCueSheet(readCache* cache, uint64_t body, uint32_t length, flacCueSheet* sheet)
{
    const Handle block = rcReadBlockFromCache(cache, body, length);
    if (block) flacParseCueSheet(block->data(), block->size(), sheet);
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
    const flacBlockHeader streamInfoHeader = flacBlockHeaderOf(first);
    if (streamInfoHeader.type != kFlacBlockStreamInfo || streamInfoHeader.length < kFlacStreamInfoLength) return false;
    uint8_t streamInfoBytes[kFlacStreamInfoLength];
    std::memcpy(streamInfoBytes, first + kFlacBlockHeaderLength, kFlacStreamInfoLength);
    const flacStreamInfo info = flacParseStreamInfo(streamInfoBytes);
    if (info.sampleRate == 0) return false;

    vorbisPictureChoice pictures;
    pictures.wanted = rcRequest(cache).picture;
    pictures.allTags = rcRequest(cache).allTags;
    flacCueSheet cueSheet;
    flacBlockHeader header = streamInfoHeader;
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
        if (header.type == kFlacBlockCueSheet) readCueSheet(cache, body, header.length, &cueSheet);
        position = body + header.length;
        if (header.last || header.type == kFlacBlockInvalid) break;
        uint8_t next[kFlacBlockHeaderLength];
        if (fileSize - position < kFlacBlockHeaderLength ||
            rcReadFromCache(cache, position, sizeof next, next) != noErr)
            break;
        header = flacBlockHeaderOf(next);
    }

    record->sampleRate = info.sampleRate;
    record->channels = info.channels;
    record->channelMode = amdChannelModeOfCount(info.channels);
    record->bitsPerSample = info.bitsPerSample;
    flacStoreLength(record, info.totalSamples, info.sampleRate, fileSize - std::min(position, fileSize));
    record->extras.codec = amdCodecFlac;
    flacStoreCueSheet(cueSheet, info.sampleRate, pictures, record);
    amdCloseChapters(&record->extras.chapters, record->durationMs);
    return true;
}

}  // namespace

bool flacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readFlac(cache, record); });
}
