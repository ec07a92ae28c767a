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
uint64_t aacSoundBytes(readCache* cache, const AtomSpan& mvhd) noexcept;
