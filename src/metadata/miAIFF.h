#pragma once
// AIFF and AIFF-C: the "COMM" chunk's numbers into the sound summary, and an "ID3 " chunk's tag
// into the record.

#include "metadata/audioMetaData.h"
#include "metadata/miWAVE.h"

#include <cstdint>

// True when a "COMM" chunk was read. Either pointer may be null.
bool miGetAIFFInfo(const NMBStringRef& path, miSoundSummary* summary, audioTags* record) noexcept;

// The value of an 80-bit extended-precision number stored most significant byte first.
double ConvertFromIeeeExtended(const uint8_t bytes[10]) noexcept;
