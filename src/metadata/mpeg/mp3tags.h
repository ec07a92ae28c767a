#pragma once
// MPEG audio: the stream's first frame header, its "Xing" or "VBRI" summary, and the ID3v1 tag;
// the ID3v2 tag at the start goes through id3v2.h.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"
#include "metadata/readRequest.h"

#include <cstdint>

// True when a frame header was found; the record then holds the stream data and the tags found.
bool mpegGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;

// Frame search: the first position from start on, within the first 4 GiB, whose
// four bytes are an accepted MPEG audio frame header, and that header; false when there is none.
bool mpegFindFirstFrame(readCache* cache, uint64_t start, uint64_t* found, uint32_t* header) noexcept;
