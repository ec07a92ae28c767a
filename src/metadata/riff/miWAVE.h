#pragma once
// WAV: duration, sampling rate and channel count of a RIFF WAVE file, through the sound summary
// that the AIFF reader fills as well, and the tags of an ID3 chunk or a LIST/INFO chunk.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"
#include "metadata/riff/miChunks.h"

// The file's numbers into the summary and its tags into the record, as miGetAIFFInfo does; true
// when the numbers were found. Either pointer may be null.
bool miGetWAVInfo(const NMBStringRef& path, miSoundSummary* summary, audioRecord* record = nullptr,
    const amdReadRequest& request = {}) noexcept;
// miGetWAVInfo, then the summary's numbers into the record.
bool waveGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
