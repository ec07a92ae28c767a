#pragma once
// Chapters of an MPEG-4 movie: the QuickTime chapter track (a text track that a track's
// 'tref'/'chap' names, one sample a chapter) and Nero's 'chpl' list in the movie's user data.
// The chapter track is preferred where a file has both, since players that know it show it.

#include "metadata/audioRecord.h"
#include "metadata/mp4/aacAtoms.h"

#include <cstdint>

// The chapters into record->extras.chapters. movieMs is the movie's length, the end of a last
// chapter that no sample time ends; 0 when unknown. Chapters that start past it are dropped,
// and ends past it become it. The walk over the movie's children passes the user data ('udta'),
// which holds the list and the tags: true when there is one, *userData its span.
bool aacReadChapters(
    readCache* cache, const AtomSpan& moov, uint64_t movieMs, audioRecord* record, AtomSpan* userData) noexcept;
