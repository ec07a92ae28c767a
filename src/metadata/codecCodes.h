#pragma once
// Which codec a container's own code names: the four-character codes of the QuickTime family
// (MPEG-4 sample entries, CAF format IDs, AIFF-C compression types) and the format tags of
// WAVEFORMATEX (WAV, and ASF's stream properties).

#include <cstdint>

// An amdCodec code; amdCodecUnknown for 'mp4a', which only its descriptor can tell, and any code
// not listed.
uint8_t amdCodecOfFormatCode(uint32_t code) noexcept;

// An amdCodec code; IEEE float is PCM, as it is stored as it plays.
uint8_t amdCodecOfWaveFormatTag(uint16_t tag) noexcept;
