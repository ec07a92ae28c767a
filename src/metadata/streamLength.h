#pragma once
// The length and average bit rate of a stream that declares its sample count, for the readers of
// every family.

#include "metadata/audioRecord.h"

#include <cstdint>

// samples at rate into the record: the exact milliseconds (rounded), the whole seconds, and the
// kbit/s that streamBytes make over that time. An unknown count or rate leaves all three as they are.
void amdStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept;

// The kbit/s of bytes over milliseconds, rounded; 0 when either is 0.
uint32_t amdKbitsOver(uint64_t bytes, uint64_t milliseconds) noexcept;
