#pragma once
// WAV: duration, sampling rate and channel count of a RIFF WAVE file, through the sound summary
// that the AIFF reader fills as well, and the tags of an ID3 chunk or a LIST/INFO chunk.

#include "metadata/audioMetaData.h"
#include "metadata/miChunks.h"

bool miGetWAVInfo(const NMBStringRef& path, miSoundSummary* summary) noexcept;
// The summary's numbers and the file's tags into the record.
bool waveGetFileInfo(const NMBStringRef& path, audioTags* record, const amdReadRequest& request = {}) noexcept;
