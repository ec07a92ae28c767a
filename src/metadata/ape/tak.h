#pragma once
// TAK (.tak): the metadata objects behind "tBaK" (STREAMINFO: rate, channels, bits, samples;
// the last frame's place, which ends the stream), and the APEv2 tag at the end.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool takGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
