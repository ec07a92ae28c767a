#pragma once
// The metadata item list ('ilst'): one table of item type, field and treatment.

#include "metadata/audioRecord.h"
#include "metadata/mp4/aacAtoms.h"

// The items of the list into the record; a failed read or a damaged item ends the walk and keeps
// what was stored before it.
void aacWalkItems(readCache* cache, const AtomSpan& ilst, audioRecord* record) noexcept;

// The text of the item at itemPosition into *field, joined to what the field holds with a blank.
OSErr aacReadQuickTimeToNMBStringRef(readCache* cache, uint64_t itemPosition, NMBStringRef* field) noexcept;
