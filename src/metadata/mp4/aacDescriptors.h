#pragma once
// MPEG-4 audio configurations: the 'esds' descriptors with the AudioSpecificConfig inside, read
// bit by bit, and the tables of rates and channels that ADTS headers share.

#include "metadata/mp4/aacAtoms.h"

#include <cstdint>

// Frequencies by their 4-bit index, shared by the AudioSpecificConfig and ADTS headers: 13 and
// 14 are reserved, 15 escapes to an explicit frequency (which an ADTS header cannot carry).
inline constexpr uint32_t kAacFrequencies[16] = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350, 0, 0, 0};

struct AudioSpecificConfig {
    uint8_t objectTypeIndication = 0;  // the decoder configuration's: 0x40 MPEG-4 audio, 0x6B MPEG-1 audio …
    uint32_t objectType = 0;           // the AudioSpecificConfig's audio object type: 2 AAC LC, 5 SBR …
    uint32_t frequency = 0;            // the output rate; 0 when the index is reserved
    uint8_t channelConfiguration = 0;
    bool sbr = false;                        // the output rate is the doubled core rate
    bool parametricStereo = false;           // HE-AAC v2: a mono core that plays as stereo
    bool parametricStereoSignalled = false;  // whatever the core's channels
    uint32_t averageBitRate = 0;             // the decoder configuration's, in bit/s; 0 when the writer left it out
};

// 'esds': ES_Descriptor (03) > DecoderConfigDescriptor (04) > DecoderSpecificInfo (05), whose
// AudioSpecificConfig gives the output rate (HE-AAC's included) and the channel configuration.
// False without a DecoderSpecificInfo, which MPEG-1 audio has none of; the object type
// indication is kept all the same once the decoder configuration was read.
bool aacReadElementaryStreamDescriptor(readCache* cache, const AtomSpan& esds, AudioSpecificConfig* config) noexcept;

// The channels of a channel configuration; 0 for 0 (given elsewhere) and reserved values.
uint32_t aacChannelsOfConfiguration(uint8_t configuration) noexcept;

// The codec that the decoder configuration names, an amdCodec code: for MPEG-4 audio by the audio
// object type (AAC LC with SBR is HE-AAC, with parametric stereo HE-AAC v2).
uint8_t aacCodecOfConfig(const AudioSpecificConfig& config) noexcept;
