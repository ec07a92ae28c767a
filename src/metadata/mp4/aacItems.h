#pragma once
// The metadata item list ('ilst'): one table of item type, field and treatment.

#include "metadata/audioRecord.h"
#include "metadata/mp4/aacAtoms.h"

// The items of the list into the record; a failed read or a damaged item ends the walk and keeps
// what was stored before it. *gaplessSamples, when given, receives the count of samples that
// play by the iTunSMPB item, 0 without one.
void aacWalkItems(
    readCache* cache, const AtomSpan& ilst, audioRecord* record, uint64_t* gaplessSamples = nullptr) noexcept;

// The text of the item at itemPosition into *field, joined to what the field holds with a blank.
OSErr aacReadQuickTimeToNMBStringRef(readCache* cache, uint64_t itemPosition, NMBStringRef* field) noexcept;
