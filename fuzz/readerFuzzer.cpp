// One libFuzzer target per reader, built from this source with TUNEWELL_FUZZED_READER set to the
// reader's name in the format table.

#include "support/fuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const amdFormat* const format = amdFormatOfReader(TUNEWELL_FUZZED_READER);
    if (format == nullptr) std::abort();  // a target without a reader fuzzes nothing
    readFuzzInput(*format, data, size);
    return 0;
}
