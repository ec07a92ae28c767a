#pragma once
// ASF (.wma, .asf): the Header object's File and Stream Properties of the first audio stream,
// and the tags of its Content Description, Extended Content Description, Metadata and Metadata
// Library objects.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool asfGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
