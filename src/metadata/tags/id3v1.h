#pragma once
// ID3v1 and ID3v1.1: the 128 bytes at a file's end, "TAG" and fields at fixed offsets, for every
// reader whose files may end in one.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

#include <cstdint>

inline constexpr uint32_t kID3v1Length = 128;

// True when the file ends in an ID3v1 tag; its texts then fill the record (a genre that a tag in
// front gave stands).
bool id3v1ReadTag(audioRecord* record, readCache* cache);

// True when the file ends in an ID3v1 tag; nothing is read into a record.
bool id3v1EndsFile(readCache* cache);
