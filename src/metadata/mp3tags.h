#pragma once
// MPEG audio: the stream's first frame header and "Xing" header, ID3v1 and ID3v2 tags, attached
// pictures, and the genre names that other readers share.

#include "metadata/audioMetaData.h"
#include "metadata/readCache.h"

#include <cstdint>

// True when a frame header was found; the record then holds the stream data and the tags found.
bool mp3GetFileInfo(const NMBStringRef& path, audioTags* record) noexcept;

// Reads the ID3v2 tag whose header is at *position into the record and advances *position by
// the tag's length (10 plus its size). Answers the code of its last read.
OSErr mp3ReadV2Tags(audioTags* record, uint64_t* position, readCache* cache) noexcept;

// Track text "n/m" into its two numbers; null gives 0 and 0.
void mp3DecodeTrackInfo(const NMBStringRef& text, uint16_t* track, uint16_t* amount) noexcept;

// For n from 1 to 126 the name of ID3v1 genre code n - 1; otherwise null.
NMBStringRef mp3LoadGenreString(int32_t n) noexcept;

// Stores the picture held in a region of the file (an ID3v2 picture frame behind its encoding
// byte, or a whole MPEG-4 'covr' item) into the record: 0 when stored, -1 when the region is too
// small, -2 when it cannot be read or holds no picture start.
int16_t mp3ReadCoverArt(audioTags* record, uint64_t position, uint32_t count, readCache* cache) noexcept;
