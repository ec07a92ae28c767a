#pragma once
// Ogg: the file's first logical stream of a codec it knows, Vorbis, Opus or FLAC, by its header
// packets (stream data and comments) and its length by the granule position of its last page.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

#include <cstddef>
#include <cstdint>

// The largest page the format allows: header, 255 lacing values, 255 segments of 255 bytes.
inline constexpr uint32_t kOggMaxPageSize = 27 + 255 + 255 * 255;
// Header packets over more pages than this are no stream a tool wrote.
inline constexpr uint32_t kMaxOggHeaderPages = 4096;
// A comment packet is kept up to this many bytes; the comments behind the cap are left out.
inline constexpr uint32_t kMaxOggCommentPacket = 1 << 24;

// The page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with its
// checksum field read as zero.
uint32_t oggPageCrc(const uint8_t* page, size_t count) noexcept;

// True when a stream of one of the three codecs begins the file; the record's contentType then
// names it (amdFileTypeOggVorbis, amdFileTypeOpus or amdFileTypeOggFLAC).
bool oggGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
