#include "metadata/codecCodes.h"

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"

namespace {

struct FormatCodeRow {
    uint32_t code;
    uint8_t codec;
};

// Writers spell some codes in either case ('fLaC' in MPEG-4, 'flac' in CAF).
constexpr FormatCodeRow kFormatCodes[] = {
    {fourCharCode("lpcm"), amdCodecPcm},
    {fourCharCode("NONE"), amdCodecPcm},
    {fourCharCode("twos"), amdCodecPcm},
    {fourCharCode("sowt"), amdCodecPcm},
    {fourCharCode("raw "), amdCodecPcm},
    {fourCharCode("in24"), amdCodecPcm},
    {fourCharCode("in32"), amdCodecPcm},
    {fourCharCode("fl32"), amdCodecPcm},
    {fourCharCode("fl64"), amdCodecPcm},
    {fourCharCode("FL32"), amdCodecPcm},
    {fourCharCode("FL64"), amdCodecPcm},
    {fourCharCode("alac"), amdCodecAlac},
    {fourCharCode("fLaC"), amdCodecFlac},
    {fourCharCode("flac"), amdCodecFlac},
    {fourCharCode("Opus"), amdCodecOpus},
    {fourCharCode("opus"), amdCodecOpus},
    {fourCharCode("ac-3"), amdCodecAc3},
    {fourCharCode("ec-3"), amdCodecEac3},
    {fourCharCode(".mp3"), amdCodecMP3},
    {fourCharCode(".mp2"), amdCodecMP2},
    {fourCharCode(".mp1"), amdCodecMP1},
    {fourCharCode("aac "), amdCodecAac},
    {fourCharCode("aach"), amdCodecHeAac},
    {fourCharCode("aacp"), amdCodecHeAacV2},
    {fourCharCode("alaw"), amdCodecALaw},
    {fourCharCode("ulaw"), amdCodecULaw},
    {fourCharCode("ima4"), amdCodecImaAdpcm},
    {fourCharCode("agsm"), amdCodecGsm},
    {fourCharCode("GSM "), amdCodecGsm},
};

struct WaveTagRow {
    uint16_t tag;
    uint8_t codec;
};

constexpr WaveTagRow kWaveTags[] = {
    {0x0001, amdCodecPcm},
    {0x0003, amdCodecPcm},  // IEEE float
    {0x0002, amdCodecMsAdpcm},
    {0x0006, amdCodecALaw},
    {0x0007, amdCodecULaw},
    {0x0011, amdCodecImaAdpcm},
    {0x0031, amdCodecGsm},
    {0x0050, amdCodecMP2},  // MPEG-1 Layer I or II; writers use it for Layer II
    {0x0055, amdCodecMP3},
    {0x00FF, amdCodecAac},
    {0x1610, amdCodecAac},  // ADTS
    {0x0160, amdCodecWma},
    {0x0161, amdCodecWma},
    {0x0162, amdCodecWma},
    {0x0163, amdCodecWma},
    {0x2000, amdCodecAc3},
    {0xF1AC, amdCodecFlac},
};

}  // namespace

uint8_t amdCodecOfFormatCode(uint32_t code) noexcept
{
    for (const FormatCodeRow& row : kFormatCodes)
        if (row.code == code) return row.codec;
    return amdCodecUnknown;
}

uint8_t amdCodecOfWaveFormatTag(uint16_t tag) noexcept
{
    for (const WaveTagRow& row : kWaveTags)
        if (row.tag == tag) return row.codec;
    return amdCodecUnknown;
}
