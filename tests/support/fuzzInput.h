#pragma once
// One fuzz input read by one format's reader: the first byte picks the read cache's window, so
// that inputs also cross window boundaries, whether the picture is read whole and whether every tag
// item is listed; the rest is the file, served from memory. Shared by the fuzz targets and by the
// test that replays their findings.

#include "metadata/formatTable.h"

#include <cstddef>
#include <cstdint>

// Reads the input and aborts when the read left a descriptor open.
void readFuzzInput(const amdFormat& format, const uint8_t* data, size_t size);
