#include "metadata/dsd/dsdiff.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"
#include "metadata/tags/id3v2.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <cstring>

namespace {

// Each chunk: four characters, then the size of its body as 64 bits, big-endian; an odd body is
// followed by a pad byte its size does not count.
constexpr uint32_t kChunkHeaderLength = 12;
constexpr uint32_t kFormTypeLength = 4;
// A file with more chunks than this on one level is no file a recorder wrote.
constexpr uint32_t kMaxChunks = 4096;
constexpr uint32_t kMaxChannels = 1000;
// Artist and title texts longer than this are no names.
constexpr uint32_t kMaxTextLength = 4096;

struct Chunk {
    uint64_t start = 0;  // the header's first byte
    uint64_t body = 0;
    uint64_t size = 0;  // of the body, which the file may cut
    char id[4] = {};
    bool is(const char (&name)[5]) const { return std::memcmp(id, name, 4) == 0; }
};

// The chunks of a container body that lies in [start, end), each body clipped to the file.
template <class Visit> void walkChunks(readCache* cache, uint64_t start, uint64_t end, Visit visit)
{
    uint64_t position = start;
    for (uint32_t count = 0; count < kMaxChunks && end - position >= kChunkHeaderLength; ++count) {
        uint8_t header[kChunkHeaderLength];
        if (rcReadFromCache(cache, position, sizeof header, header) != noErr) return;
        Chunk chunk;
        std::memcpy(chunk.id, header, 4);
        chunk.start = position;
        chunk.body = position + kChunkHeaderLength;
        const uint64_t claimed = bigEndian64(header + 4);
        chunk.size = std::min(claimed, end - chunk.body);
        if (!visit(chunk)) return;
        if (claimed > end - chunk.body) return;  // cut: nothing lies behind it
        position = chunk.body + claimed + (claimed % 2);
        if (position > end) return;
    }
}

struct DffStream {
    uint32_t rate = 0;
    uint16_t channels = 0;
    bool dst = false;
    uint64_t soundBytes = 0;
    uint32_t dstFrames = 0;
    uint16_t dstFrameRate = 0;
};

void readProperties(readCache* cache, const Chunk& prop, DffStream* stream)
{
    uint8_t type[kFormTypeLength];
    if (prop.size < kFormTypeLength || rcReadFromCache(cache, prop.body, sizeof type, type) != noErr ||
        std::memcmp(type, "SND ", 4) != 0)
        return;
    walkChunks(cache, prop.body + kFormTypeLength, prop.body + prop.size, [&](const Chunk& chunk) {
        uint8_t bytes[4];
        const bool held = chunk.size >= sizeof bytes && rcReadFromCache(cache, chunk.body, 4, bytes) == noErr;
        if (!held) return true;
        if (chunk.is("FS  ")) stream->rate = bigEndian32(bytes);
        if (chunk.is("CHNL")) stream->channels = static_cast<uint16_t>(bigEndian16(bytes));
        if (chunk.is("CMPR")) stream->dst = std::memcmp(bytes, "DST ", 4) == 0;
        return true;
    });
}

void readDstInfo(readCache* cache, const Chunk& dst, DffStream* stream)
{
    walkChunks(cache, dst.body, dst.body + dst.size, [&](const Chunk& chunk) {
        uint8_t bytes[6];
        if (!chunk.is("FRTE")) return true;
        if (chunk.size >= sizeof bytes && rcReadFromCache(cache, chunk.body, sizeof bytes, bytes) == noErr) {
            stream->dstFrames = bigEndian32(bytes);
            stream->dstFrameRate = static_cast<uint16_t>(bigEndian16(bytes + 4));
        }
        return false;
    });
}

// A DIIN text: a 32-bit count, then as many bytes of text.
NMBStringRef textOf(readCache* cache, const Chunk& chunk)
{
    uint8_t count[4];
    if (chunk.size < sizeof count || rcReadFromCache(cache, chunk.body, sizeof count, count) != noErr) return {};
    const uint64_t length = std::min<uint64_t>(bigEndian32(count), chunk.size - sizeof count);
    if (length == 0 || length > kMaxTextLength) return {};
    const Handle bytes = rcReadBlockFromCache(cache, chunk.body + sizeof count, static_cast<uint32_t>(length));
    if (!bytes) return {};
    const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes->data(), 0, bytes->size()));
    const size_t used = zero != nullptr ? static_cast<size_t>(zero - bytes->data()) : bytes->size();
    return NMBStringFromUTF8(reinterpret_cast<const char*>(bytes->data()), static_cast<int32_t>(used));
}

void readEditedInfo(readCache* cache, const Chunk& diin, audioRecord* record)
{
    const bool listed = rcRequest(cache).allTags;
    walkChunks(cache, diin.body, diin.body + diin.size, [&](const Chunk& chunk) {
        if (!chunk.is("DIAR") && !chunk.is("DITI")) return true;
        const NMBStringRef text = textOf(cache, chunk);
        if (listed) ttListTagItem(record, ttFourCharKey(bigEndian32(reinterpret_cast<const uint8_t*>(chunk.id))), text);
        if (chunk.is("DIAR") && record->artist.isNull()) record->artist = text;
        if (chunk.is("DITI") && record->title.isNull()) record->title = text;
        return true;
    });
    if (!record->artist.isNull() || !record->title.isNull()) record->tagKind = amdTagDsdiffText;
}

bool readDff(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t form[kChunkHeaderLength + kFormTypeLength];
    if (rcReadFromCache(cache, 0, sizeof form, form) != noErr || std::memcmp(form, "FRM8", 4) != 0 ||
        std::memcmp(form + kChunkHeaderLength, "DSD ", 4) != 0)
        return false;
    const uint64_t formEnd = kChunkHeaderLength + std::min(bigEndian64(form + 4), fileSize - kChunkHeaderLength);

    DffStream stream;
    bool sawSound = false;
    Chunk id3;
    Chunk diin;
    walkChunks(cache, sizeof form, formEnd, [&](const Chunk& chunk) {
        if (chunk.is("PROP")) readProperties(cache, chunk, &stream);
        if (chunk.is("DSD ") || chunk.is("DST ")) {
            sawSound = true;
            stream.soundBytes = chunk.size;
            if (chunk.is("DST ")) readDstInfo(cache, chunk, &stream);
        }
        if (chunk.is("ID3 ")) id3 = chunk;
        if (chunk.is("DIIN")) diin = chunk;
        return true;
    });
    // Some writers put the tag behind the form rather than in it.
    if (id3.size == 0 && formEnd < fileSize)
        walkChunks(cache, formEnd + (formEnd % 2), fileSize, [&](const Chunk& chunk) {
            if (chunk.is("ID3 ")) id3 = chunk;
            return id3.size == 0;
        });
    if (stream.rate == 0 || stream.channels == 0 || stream.channels > kMaxChannels) return false;

    record->coding = stream.dst ? amdCodingDst : amdCodingDsd;
    record->extras.codec = stream.dst ? amdCodecDst : amdCodecDsd;
    record->sampleRate = stream.rate;
    record->bitsPerSample = 1;
    record->channels = stream.channels;
    record->channelMode = amdChannelModeOfCount(stream.channels);
    if (sawSound && !stream.dst) {
        // One bit a sample and channel.
        const uint64_t samples = stream.soundBytes / stream.channels * 8;
        amdStoreLength(record, samples, stream.rate, stream.soundBytes);
    } else if (sawSound && stream.dstFrameRate != 0) {
        amdStoreLength(record, stream.dstFrames, stream.dstFrameRate, stream.soundBytes);
    }

    uint8_t signature[3];
    if (id3.size >= sizeof signature && rcReadFromCache(cache, id3.body, sizeof signature, signature) == noErr &&
        std::memcmp(signature, "ID3", sizeof signature) == 0) {
        uint64_t position = id3.body;
        id3v2ReadTags(record, &position, cache);
    } else if (diin.size != 0) {
        readEditedInfo(cache, diin, record);
    }
    return true;
}

}  // namespace

bool dffGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readDff(cache, record); });
}
