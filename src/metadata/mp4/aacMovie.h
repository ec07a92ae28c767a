#pragma once
// The play time from the movie's or the media's header, and the bit rate from the sound data over it.

#include "metadata/mp4/aacAtoms.h"

#include <cstdint>

struct MovieTimes {
    uint32_t timeScale = 0;  // units per second
    uint64_t duration = 0;   // in units of the time scale
};

// The times of an 'mvhd' or 'mdhd' atom, which share their layout: version 1 holds 64-bit times;
// any other version is read with the 32-bit layout of version 0.
bool aacReadTimes(readCache* cache, const AtomSpan& header, MovieTimes* times) noexcept;

// Whole seconds and whole milliseconds, 0 when the time scale is 0.
uint32_t aacWholeSeconds(const MovieTimes& times) noexcept;
uint64_t aacMilliseconds(const MovieTimes& times) noexcept;

// kbit/s (1024 bits to the thousand) from the bytes taken for sound, raised to a multiple of 8.
uint32_t aacBitRateEstimate(uint64_t soundBytes, const MovieTimes& times) noexcept;

// The bytes of sound data: the sizes of the top-level 'mdat' atoms together. Without one, all that
// follows the movie header less an allowance for other atoms (nothing when fewer bytes follow).
// *cut, when given, tells whether an 'mdat' ends past the end of the file (a cut download).
uint64_t aacSoundBytes(readCache* cache, const AtomSpan& mvhd, bool* cut = nullptr) noexcept;

// The bytes that the media's sample table ('stsz') gives its samples together; false when there
// is no table or it does not lie whole in the file.
bool aacSampleTableBytes(readCache* cache, const AtomSpan& mdia, uint64_t* bytes) noexcept;
