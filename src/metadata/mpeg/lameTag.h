#pragma once
// The LAME extension that LAME and ffmpeg write behind the "Xing" or "Info" header of an MP3's
// first frame: the encoder's version and settings, the samples it added before and after the
// audio, and ReplayGain.

#include "metadata/audioRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The bytes from the first frame's header through the extension: enough to hold it wherever the
// "Xing" flags put it.
inline constexpr size_t kLameTagFrameBytes = 192;
inline constexpr size_t kLameTagLength = 36;

struct lameTag {
    NMBStringRef settings;        // "LAME3.100 -V2 (VBR), lowpass 18.5 kHz"; the version alone when no method is known
    uint32_t delay = 0;           // samples before the audio (LAME's 576), without the decoder's own
    uint32_t padding = 0;         // samples behind it
    recordReplayGain replayGain;  // radio as the track's gain, audiophile as the album's, the peak as the track's
};

// The extension at `at` in the frame's first `count` bytes: false when it does not fit there or its
// CRC (CRC-16 of the frame's bytes before it, as LAME computes it) does not match.
bool lameReadTag(const uint8_t* frame, size_t count, size_t at, lameTag* tag) noexcept;

// The settings text of the extension's fields (exposed for its tests): version as stored, VBR
// method, the preset or bit-rate byte, the lowpass byte (hundreds of Hz).
NMBStringRef lameSettingsText(
    std::string_view version, uint8_t method, uint16_t preset, uint8_t bitRate, uint8_t lowpass) noexcept;
