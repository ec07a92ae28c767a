#pragma once
// Ogg: the file's first logical stream of a codec it knows, Vorbis, Opus or FLAC, by its header
// packets (stream data and comments) and its length by the granule position of its last page.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

#include <cstddef>
#include <cstdint>

// Header packets over more pages than this are no stream a tool wrote.
inline constexpr uint32_t kMaxOggHeaderPages = 4096;
// A comment packet is kept up to this many bytes; the comments behind the cap are left out.
inline constexpr uint32_t kMaxOggCommentPacket = 1 << 24;

// True when a stream of one of the three codecs begins the file; the record's contentType then
// names it (amdFileTypeOggVorbis, amdFileTypeOpus or amdFileTypeOggFLAC).
bool oggGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
