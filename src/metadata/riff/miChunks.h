#pragma once
// What the RIFF (WAV) and IFF (AIFF) readers share: the sound summary, the step from one chunk to
// the next, the hand-over of an ID3 chunk to the ID3v2 reader, and the reading of a chunk's text.

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

#include <cstdint>

// Each number held big-endian; use the accessors below rather than the fields.
struct miSoundSummary {
    uint32_t duration = 0;    // seconds
    uint32_t sampleRate = 0;  // Hz
    int32_t channelCount = 0;
};

void miSetSoundSummary(miSoundSummary* summary, uint32_t duration, uint32_t sampleRate, int32_t channelCount) noexcept;
uint32_t miSummaryDuration(const miSoundSummary& summary) noexcept;
uint32_t miSummarySampleRate(const miSoundSummary& summary) noexcept;
int32_t miSummaryChannelCount(const miSoundSummary& summary) noexcept;

// Duration, sampling rate, channel count and channel mode of the summary into the record: 1
// channel is mono (3), 2 stereo (0), any other count unknown (255).
void miCopySoundSummaryToRecord(const miSoundSummary& summary, audioRecord* record) noexcept;

// A RIFF or IFF file's first twelve bytes: "RIFF" or "FORM", the size of what follows the size
// field (sizes little-endian in RIFF, big-endian in IFF), and the form type ("WAVE", "AIFF").
struct miFileHeader {
    uint32_t container = 0;
    uint64_t size = 0;  // no more than the file holds: a cut recording claims more
    uint32_t formType = 0;
};
inline constexpr uint64_t kFileHeaderSize = 12;
bool miReadFileHeader(readCache* cache, uint16_t sizeByteOrder, miFileHeader* header) noexcept;

inline constexpr uint64_t kChunkHeaderSize = 8;
// A walk that meets more chunks than this is over a file that is no recording.
inline constexpr uint32_t kMaxChunksPerWalk = 1 << 16;

// Where the chunk behind the one at chunkStart begins, in a RIFF or IFF walk: behind the pad byte
// that follows an odd body, unless only the position without it holds a chunk header (some
// writers leave the pad out).
uint64_t miNextChunkStart(readCache* cache, uint64_t chunkStart, uint32_t bodySize) noexcept;

// Walks the chunks from position on, calling visit(identifier, chunkStart, bodySize) for each
// until it answers false, the chunks run out, or a body runs past the end of the file (nothing of
// its size is read). Sizes are little-endian in RIFF, big-endian in IFF. False when a chunk's
// header could not be read.
template <class Visit>
bool miWalkChunks(readCache* cache, uint64_t position, uint16_t sizeByteOrder, Visit visit) noexcept
{
    const uint64_t fileSize = rcFileSize(cache);
    for (uint32_t count = 0; count < kMaxChunksPerWalk && position < fileSize && fileSize - position > kChunkHeaderSize;
         ++count) {
        uint8_t header[kChunkHeaderSize];
        if (rcReadFromCache(cache, position, kChunkHeaderSize, header) != noErr) return false;
        const uint32_t identifier = bigEndian32(header);
        const uint32_t bodySize =
            sizeByteOrder == rcLittleEndian ? littleEndian32(header + 4) : bigEndian32(header + 4);
        if (!visit(identifier, position, bodySize)) return true;
        if (bodySize > fileSize - position - kChunkHeaderSize) return true;
        position = miNextChunkStart(cache, position, bodySize);
    }
    return true;
}

// The ID3v2 tag in the body of an ID3 chunk into the record; the walk's position stays.
void miReadId3Chunk(audioRecord* record, readCache* cache, uint64_t bodyPosition) noexcept;

// A chunk's text: the size bytes at position up to the first NUL, UTF-8 when well-formed, else
// ISO-8859-1. Null when the bytes cannot be read or exceed what a text can be.
NMBStringRef miReadChunkText(readCache* cache, uint64_t position, uint32_t size) noexcept;
