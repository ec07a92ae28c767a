#pragma once
// The sample description of the first sound track: rate and channels from the sample entry of any
// codec, bettered by the codec's own box ('esds', 'alac', 'dfLa', 'dOps').

#include "metadata/audioRecord.h"
#include "metadata/mp4/aacAtoms.h"

// The 'mdia' atom of the movie's first sound track.
bool aacFindSoundMedia(readCache* cache, const AtomSpan& moov, AtomSpan* mdia) noexcept;

// Rate, channels and sample size of the media's first sample entry into the record; the record
// stays as it is when the entry cannot be read.
// averageBitRate, when given, receives the 'esds' average bit rate in bit/s (0 when there is none).
void aacReadSampleDescription(
    readCache* cache, const AtomSpan& mdia, audioRecord* record, uint32_t* averageBitRate = nullptr) noexcept;
