// One libFuzzer target per reader, built from this source with TUNEWELL_FUZZED_READER set to the
// reader's name (mp3, aac, wave, aiff).

#include "support/fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readFuzzInput(FuzzedReader::TUNEWELL_FUZZED_READER, data, size);
    return 0;
}
