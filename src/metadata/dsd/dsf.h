#pragma once
// DSD Stream Files (.dsf): the stream of the "fmt " chunk and the ID3v2 tag that the "DSD " chunk
// points to.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool dsfGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
