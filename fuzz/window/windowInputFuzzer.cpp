// One libFuzzer target per input of the window, built from this source with
// TUNEWELL_FUZZED_INPUT set to "clipboard", "player" or "drop".

#include "windowInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzWindowInput(TUNEWELL_FUZZED_INPUT, data, size)) std::abort();  // a target that fuzzes nothing
    return 0;
}
