#pragma once
// AIFF and AIFF-C: the "COMM" chunk's numbers into the sound summary, and the tag of an "ID3 "
// chunk, or else of the text chunks, into the record.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"
#include "metadata/riff/miChunks.h"

#include <cstdint>

// True when a "COMM" chunk was read. Either pointer may be null.
bool miGetAIFFInfo(const NMBStringRef& path, miSoundSummary* summary, audioRecord* record,
    const amdReadRequest& request = {}) noexcept;

// The value of an 80-bit extended-precision number stored most significant byte first.
double ConvertFromIeeeExtended(const uint8_t bytes[10]) noexcept;
