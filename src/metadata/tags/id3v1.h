#pragma once
// ID3v1 and ID3v1.1: the 128 bytes at a file's end, "TAG" and fields at fixed offsets, for every
// reader whose files may end in one.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

#include <cstdint>

inline constexpr uint32_t kID3v1Length = 128;

// True when the file ends in an ID3v1 tag; its texts then fill the record (a genre that a tag in
// front gave stands), and its fields the list of every tag item when the request asks for it.
bool id3v1ReadTag(audioRecord* record, readCache* cache);

// The fields of an ID3v1 tag at the file's end as tag items ("ID3v1:title" …; the genre and the
// track as their numbers), for a reader that takes its texts from another tag; false when the
// file ends in none.
bool id3v1ListTagItems(audioRecord* record, readCache* cache);

// True when the file ends in an ID3v1 tag; nothing is read into a record.
bool id3v1EndsFile(readCache* cache);
