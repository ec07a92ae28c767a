#pragma once
// FLAC: the stream data of STREAMINFO and the tags of the Vorbis comment and picture blocks,
// behind an optional leading ID3v2 tag that is stepped over.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool flacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
