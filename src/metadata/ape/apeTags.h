#pragma once
// APEv2 tags at the end of an MPEG audio file or a stream of the APE family: found by their
// "APETAGEX" footer at the end of the file or just before an ID3v1 tag, and read item by item into
// the record.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

#include <cstdint>

// A tag that claims more than this is stepped over but not read.
inline constexpr uint32_t kMaxApeTagSize = 1 << 24;
inline constexpr uint32_t kMaxApeItems = 1 << 16;

struct apeTagPlace {
    uint64_t start = 0;       // the first byte of the tag, its header when it has one
    uint64_t itemsStart = 0;  // the first item
    uint64_t footer = 0;      // the footer's first byte; the items end here
    uint32_t itemCount = 0;
};

// Where the file's APEv2 tag lies; false when it has none whose sizes fit the file. The file's
// last tailGuess bytes (at least the footers' and ID3v1's) come into the window in one read, so a
// caller that reads the tag anyway finds a tag of that size there too.
bool apeFindTag(readCache* cache, apeTagPlace* place, uint32_t tailGuess = 0) noexcept;

// The tag's items into the record, over whatever its fields hold, with the tag code amdTagAPEv2
// when an item was read; the picture only when the record has none. True when a title, artist,
// album or comment with text was read, as the MPEG reader asks of a tag before it looks for
// another.
bool apeReadTag(readCache* cache, const apeTagPlace& place, audioRecord* record) noexcept;

// The tag behind a stream whose bytes start at audioStart, read into the record; answers where the
// stream's bytes end: at the tag, else at the end of the file.
uint64_t apeReadTagBehindAudio(readCache* cache, audioRecord* record, uint64_t audioStart = 0) noexcept;

// As apeReadTagBehindAudio, and when the file has no APEv2 tag, its ID3v1 tag (WavPack, TrueAudio):
// its texts read when no tag in front filled the record, its bytes no part of the stream.
uint64_t apeReadTagOrId3v1BehindAudio(readCache* cache, audioRecord* record, uint64_t audioStart = 0) noexcept;
