#pragma once
// MPEG-4 audio: play time from the movie header, a bit-rate estimate, the sample description of
// the first audio track, and the tags of the metadata item list; and raw AAC (ADTS) streams.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

#include <cstdint>

// True when the movie header was found; a file without 'ftyp' is read as a raw ADTS stream, true
// when its first frame is confirmed.
bool aacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
