#include "metadata/streamLength.h"

#include <algorithm>

namespace {

// 128 bits, so that no count a header can claim overflows on the way.
__extension__ typedef unsigned __int128 Wide;

uint64_t saturated(Wide value) { return value > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(value); }

}  // namespace

void amdStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept
{
    if (record == nullptr || samples == 0 || rate == 0) return;
    record->durationMs = saturated((Wide{samples} * 1000 + rate / 2) / rate);
    record->durationSeconds = static_cast<uint32_t>(std::min<uint64_t>(samples / rate, UINT32_MAX));
    // Over the exact sample time, not the rounded milliseconds.
    const Wide kbits = (Wide{streamBytes} * 8 * rate + Wide{samples} * 500) / (Wide{samples} * 1000);
    record->bitRate = static_cast<uint32_t>(std::min<Wide>(kbits, UINT32_MAX));
}

uint32_t amdKbitsOver(uint64_t bytes, uint64_t milliseconds) noexcept
{
    if (bytes == 0 || milliseconds == 0) return 0;
    const Wide kbits = (Wide{bytes} * 8 + milliseconds / 2) / milliseconds;
    return static_cast<uint32_t>(std::min<Wide>(kbits, UINT32_MAX));
}
