#pragma once
// Core Audio Format (.caf): the 'desc' chunk's stream, the exact length from 'pakt' (or from the
// 'data' bytes of a constant-rate format), and the texts of the 'info' chunk.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

bool cafGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;
