#pragma once
// Musepack (.mpc, .mp+): the SV7 header or the SV8 stream header packet (rate, channels,
// samples), and the APEv2 tag at the end.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool musepackGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
