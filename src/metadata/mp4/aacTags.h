#pragma once
// MPEG-4 audio: play time from the movie header, a bit-rate estimate, the sample description of
// the first audio track, and the tags of the metadata item list; and raw AAC (ADTS) streams.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"
#include "metadata/readRequest.h"

#include <cstdint>

// An atom header as two words, size first; in file order until aacSwapAtom turns it to host order.
struct QTAtomHeader {
    uint32_t size = 0;
    uint32_t type = 0;
};

// True when the movie header was found; a file without 'ftyp' is read as a raw ADTS stream, true
// when its first frame is confirmed.
bool aacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;

// Looks for an atom of the type among the atoms that follow each other from *position on, up to
// limit. 0 when found (*position is its start, *header its header), -1 when not, or a read's code.
OSErr findQTAtom(uint32_t type, uint64_t* position, uint64_t limit, readCache* cache, QTAtomHeader* header) noexcept;

void aacSwapAtom(QTAtomHeader* header) noexcept;

// The text of the item at itemPosition into *field, joined to what the field holds with a blank.
OSErr aacReadQuickTimeToNMBStringRef(readCache* cache, uint64_t itemPosition, NMBStringRef* field) noexcept;
