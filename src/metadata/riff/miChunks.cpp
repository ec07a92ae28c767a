#include "metadata/riff/miChunks.h"
#include "foundation/byteOrder.h"

#include "metadata/tags/id3v2.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A tag text is a line or a page; a chunk that claims more is taken for a damaged one.
constexpr uint32_t kMaxChunkTextBytes = 1 << 20;

bool holdsChunkIdentifier(readCache* cache, uint64_t position)
{
    uint8_t identifier[4];
    if (rcReadFromCache(cache, position, sizeof identifier, identifier) != noErr) return false;
    return std::all_of(std::begin(identifier), std::end(identifier), [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

void miSetSoundSummary(miSoundSummary* summary, uint32_t duration, uint32_t sampleRate, int32_t channelCount) noexcept
{
    if (summary == nullptr) return;
    summary->duration = toStoredBigEndian(duration);
    summary->sampleRate = toStoredBigEndian(sampleRate);
    summary->channelCount = static_cast<int32_t>(toStoredBigEndian(static_cast<uint32_t>(channelCount)));
}

uint32_t miSummaryDuration(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.duration); }

uint32_t miSummarySampleRate(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.sampleRate); }

int32_t miSummaryChannelCount(const miSoundSummary& summary) noexcept
{
    return static_cast<int32_t>(fromStoredBigEndian(static_cast<uint32_t>(summary.channelCount)));
}

void miCopySoundSummaryToRecord(const miSoundSummary& summary, audioRecord* record) noexcept
{
    if (record == nullptr) return;
    record->durationSeconds = miSummaryDuration(summary);
    record->sampleRate = miSummarySampleRate(summary);
    const int32_t channels = miSummaryChannelCount(summary);
    record->channelMode = amdChannelModeOfCount(channels);
    record->channels = static_cast<uint16_t>(std::clamp<int32_t>(channels, 0, UINT16_MAX));
}

bool miReadFileHeader(readCache* cache, uint16_t sizeByteOrder, miFileHeader* header) noexcept
{
    constexpr uint64_t kSizeCovers = 8;  // the size counts the bytes behind its own field
    uint8_t bytes[kFileHeaderSize];
    if (rcReadFromCache(cache, 0, sizeof bytes, bytes) != noErr) return false;
    header->container = bigEndian32(bytes);
    const uint32_t size = sizeByteOrder == rcLittleEndian ? littleEndian32(bytes + 4) : bigEndian32(bytes + 4);
    header->size = std::min<uint64_t>(size, rcFileSize(cache) - kSizeCovers);
    header->formType = bigEndian32(bytes + 8);
    return true;
}

uint64_t miNextChunkStart(readCache* cache, uint64_t chunkStart, uint32_t bodySize) noexcept
{
    const uint64_t unpadded = chunkStart + kChunkHeaderSize + bodySize;
    if (bodySize % 2 == 0) return unpadded;
    const uint64_t padded = unpadded + 1;
    // Where too little is left for a chunk, the walk ends either way: nothing more is read.
    if (unpadded >= rcFileSize(cache) || rcFileSize(cache) - unpadded <= kChunkHeaderSize) return padded;
    if (!holdsChunkIdentifier(cache, padded) && holdsChunkIdentifier(cache, unpadded)) return unpadded;
    return padded;
}

void miReadId3Chunk(audioRecord* record, readCache* cache, uint64_t bodyPosition) noexcept
{
    uint8_t signature[3];
    if (record == nullptr || rcReadFromCache(cache, bodyPosition, sizeof signature, signature) != noErr) return;
    if (std::memcmp(signature, "ID3", sizeof signature) != 0) return;
    // The tag reader moves its own copy of the position, never the walk's.
    uint64_t tagPosition = bodyPosition;
    id3v2ReadTags(record, &tagPosition, cache);
}

NMBStringRef miReadChunkText(readCache* cache, uint64_t position, uint32_t size) noexcept
{
    if (size > kMaxChunkTextBytes) return nullptr;
    if (size == 0) return NMBStringFromUTF8("", 0);
    const Handle bytes = rcReadBlockFromCache(cache, position, size);
    if (!bytes) return nullptr;
    const void* end = std::memchr(bytes->data(), 0, bytes->size());
    const size_t length =
        end == nullptr ? bytes->size() : static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes->data());
    return NMBStringFromUTF8(reinterpret_cast<const char*>(bytes->data()), static_cast<int32_t>(length));
}
