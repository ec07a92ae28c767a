// The LAME extension: 9 bytes of version, the revision and VBR method, the lowpass, the peak and
// two ReplayGain fields, flags, a bit rate, delay and padding in 12 bits each, flags, MP3Gain,
// the preset, the music's length and CRC, and the extension's own CRC.

#include "metadata/mpeg/lameTag.h"

#include "foundation/byteOrder.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr size_t kVersionLength = 9;
constexpr size_t kMethodAt = 9;
constexpr size_t kLowpassAt = 10;
constexpr size_t kPeakAt = 11;
constexpr size_t kRadioGainAt = 15;
constexpr size_t kAudiophileGainAt = 17;
constexpr size_t kBitRateAt = 20;
constexpr size_t kDelayAt = 21;
constexpr size_t kPresetAt = 26;
constexpr size_t kCrcAt = 34;
constexpr uint16_t kPresetMask = 0x07FF;
// The peak is a fixed-point fraction of full scale with 23 bits behind the point.
constexpr int kPeakFractionBits = 23;
constexpr double kGainUnitsPerDb = 10;

enum : uint8_t { kGainNotSet = 0, kGainRadio = 1, kGainAudiophile = 2 };

// CRC-16 with the polynomial 0x8005, reflected, from 0: LAME's check of the frame's bytes. Every
// MP3 from LAME or ffmpeg is checked, so eight bytes go at a time, by eight tables.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcTables kCrcTables = [] {
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? crc >> 1 ^ 0xA001 : crc >> 1;
        tables[0][byte] = static_cast<uint16_t>(crc);
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        for (size_t byte = 0; byte < 256; ++byte) {
            const uint16_t previous = tables[k - 1][byte];
            tables[k][byte] = static_cast<uint16_t>(previous >> 8 ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}();

uint16_t crc16(const uint8_t* bytes, size_t count)
{
    const CrcTables& t = kCrcTables;
    uint32_t crc = 0;
    size_t i = 0;
    for (; count - i >= 8; i += 8) {
        const uint8_t* b = bytes + i;
        crc = t[7][(crc ^ b[0]) & 0xFF] ^ t[6][(crc >> 8 ^ b[1]) & 0xFF] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^
            t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    for (; i < count; ++i) crc = crc >> 8 ^ t[0][(crc ^ bytes[i]) & 0xFF];
    return static_cast<uint16_t>(crc);
}

// A gain field: name (3 bits), originator (3), sign (1) and tenths of a dB (9).
void readGain(uint16_t field, recordReplayGain* gains)
{
    const auto name = static_cast<uint8_t>(field >> 13);
    const auto originator = static_cast<uint8_t>(field >> 10 & 0x7);
    const int tenths = field & 0x1FF;
    if (name == kGainNotSet || (originator == 0 && tenths == 0)) return;
    const double db = ((field & 0x200) != 0 ? -tenths : tenths) / kGainUnitsPerDb;
    if (name == kGainRadio) gains->trackGainDb = db;
    if (name == kGainAudiophile) gains->albumGainDb = db;
}

// LAME's old named presets, as the tag numbers them.
constexpr std::array<const char*, 8> kNamedPresets{
    "r3mix", "standard", "extreme", "insane", "standard fast", "extreme fast", "medium", "medium fast"};
constexpr uint16_t kFirstNamedPreset = 1000;
// -V0 to -V9 are stored as 500 down to 410.
constexpr uint16_t kPresetV0 = 500;
constexpr uint16_t kPresetV9 = 410;
constexpr uint16_t kLargestRatePreset = 320;
constexpr uint8_t kBitRateOrMore = 255;

}  // namespace

NMBStringRef lameSettingsText(
    std::string_view version, uint8_t method, uint16_t preset, uint8_t bitRate, uint8_t lowpass) noexcept
{
    try {
        std::string text(version);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        if (text.empty()) return {};
        for (const char c : text) {
            if (c < 0x20 || c > 0x7E) return {};
        }
        // A rate named by the preset, else by the bit-rate byte (255 stands for 255 and more).
        const uint16_t rate = preset >= 8 && preset <= kLargestRatePreset ? preset
            : bitRate != kBitRateOrMore                                   ? bitRate
                                                                          : 0;
        const char* kind = nullptr;
        switch (method) {
        case 1:
        case 8:
            kind = "CBR";
            if (rate != 0) text += " -b " + std::to_string(rate);
            break;
        case 2:
        case 9:
            kind = "ABR";
            if (rate != 0) text += " --abr " + std::to_string(rate);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            kind = "VBR";
            if (preset >= kPresetV9 && preset <= kPresetV0 && preset % 10 == 0)
                text += " -V" + std::to_string((kPresetV0 - preset) / 10);
            if (method == 3) text += " --vbr-old";
            break;
        default: break;
        }
        const size_t named = preset >= kFirstNamedPreset ? size_t{preset} - kFirstNamedPreset : kNamedPresets.size();
        if (named < kNamedPresets.size()) text = text + " --preset " + kNamedPresets[named];
        if (kind != nullptr) text = text + " (" + kind + ")";
        if (kind != nullptr && lowpass != 0) {
            text += ", lowpass " + std::to_string(lowpass / 10) + '.' + static_cast<char>('0' + lowpass % 10) + " kHz";
        }
        return NMBStringFromLiteral(text);
    } catch (const std::exception&) {
        return {};
    }
}

bool lameReadTag(const uint8_t* frame, size_t count, size_t at, lameTag* tag) noexcept
{
    if (at > count || count - at < kLameTagLength) return false;
    const uint8_t* lame = frame + at;
    if (bigEndian16(lame + kCrcAt) != crc16(frame, at + kCrcAt)) return false;
    const uint8_t method = lame[kMethodAt] & 0x0F;
    const auto preset = static_cast<uint16_t>(bigEndian16(lame + kPresetAt) & kPresetMask);
    tag->settings = lameSettingsText(std::string_view(reinterpret_cast<const char*>(lame), kVersionLength), method,
        preset, lame[kBitRateAt], lame[kLowpassAt]);
    const uint32_t delayAndPadding = bigEndian24(lame + kDelayAt);
    tag->delay = delayAndPadding >> 12;
    tag->padding = delayAndPadding & 0xFFF;
    readGain(bigEndian16(lame + kRadioGainAt), &tag->replayGain);
    readGain(bigEndian16(lame + kAudiophileGainAt), &tag->replayGain);
    if (const uint32_t peak = bigEndian32(lame + kPeakAt); peak != 0)
        tag->replayGain.trackPeak = std::ldexp(static_cast<double>(peak), -kPeakFractionBits);
    return true;
}
