#pragma once
// DSDIFF (.dff): the properties chunk's rate, channels and compression, the length of the DSD or
// DST sound data, and the tags of an "ID3 " chunk or else of the DIIN chunk's artist and title.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool dffGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
