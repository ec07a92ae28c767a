#pragma once
// The metadata item list ('ilst'): one table of item type, field and treatment.

#include "metadata/mp4/aacAtoms.h"

// The items of the list into the record; a failed read or a damaged item ends the walk and keeps
// what was stored before it.
void aacWalkItems(readCache* cache, const AtomSpan& ilst, audioRecord* record) noexcept;
