#pragma once
// WAV: duration, sampling rate and channel count of a RIFF WAVE file, through the sound summary
// that the AIFF reader fills as well.

#include "metadata/audioMetaData.h"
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

// Duration, sampling rate and channel mode of the summary into the record: 1 channel is mono (3),
// 2 stereo (0), any other count unknown (255).
void miCopySoundSummaryToRecord(const miSoundSummary& summary, audioTags* record) noexcept;

bool miGetWAVInfo(const NMBStringRef& path, miSoundSummary* summary) noexcept;
bool waveGetFileInfo(const NMBStringRef& path, audioTags* record) noexcept;

// Where the chunk behind the one at chunkStart begins, in a RIFF or IFF walk: behind the pad byte
// that follows an odd body, unless only the position without it holds a chunk header (some
// writers leave the pad out).
uint64_t miNextChunkStart(readCache* cache, uint64_t chunkStart, uint32_t bodySize) noexcept;
