#pragma once
// Raw AAC streams (ADTS): frames with their own headers, after an optional ID3v2 tag.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

// True when the first frame is confirmed by a second one or by the end of the stream. Rate and
// channels from the first header; length and bit rate from the frames of the first MiB, scaled to
// the stream's size.
bool aacReadAdtsStream(readCache* cache, audioRecord* record) noexcept;
