#pragma once
// WavPack (.wv): the stream of the first block's header and sub-blocks (rate, channels, bits,
// total samples, lossless or hybrid), and the APEv2 tag at the end.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool wavpackGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
