#pragma once
// Matroska and WebM (.mka, .webm, .mkv): the first audio track, the segment's length, the tags of
// the album and track levels, and an attached cover, reached through the SeekHead without reading
// any Cluster.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool matroskaGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
