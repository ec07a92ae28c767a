#pragma once
// One fuzz input read by one reader: the first byte picks the read cache's window, so that inputs
// also cross window boundaries, and whether the picture is read whole; the rest is the file,
// served from memory. Shared by the fuzz
// targets and by the test that replays their findings.

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class FuzzedReader { mp3, aac, wave, aiff };

// Reads the input and aborts when the read left a descriptor open.
void readFuzzInput(FuzzedReader reader, const uint8_t* data, size_t size);

// "mp3", "aac", "wave" or "aiff".
bool fuzzedReaderFromName(std::string_view name, FuzzedReader* reader);
