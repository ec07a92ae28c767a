#pragma once
// The sample description of the first sound track: rate and channels from the sample entry of any
// codec, bettered by the codec's own box ('esds', 'alac', 'dfLa', 'dOps').

#include "metadata/aacAtoms.h"

// Leaves the record as it is when the movie holds no sound track with a readable entry.
void aacReadFirstSoundTrack(readCache* cache, const AtomSpan& moov, audioTags* record) noexcept;
