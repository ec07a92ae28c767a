#pragma once
// TrueAudio (.tta): the TTA1 header behind an optional ID3v2 tag, and the APEv2 tag at the end.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool ttaGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
