#pragma once
// Monkey's Audio (.ape): the descriptor and header of version 3.98 on, or the older header
// alone (rate, channels, bits, frames, compression level), and the APEv2 tag at the end.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool monkeysAudioGetFileInfo(
    const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
