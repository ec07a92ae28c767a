#include "metadata/mp4/aacDescriptors.h"

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"

#include <algorithm>
#include <iterator>

namespace {

// A region of the file read byte by byte through the cache; nothing is read past its end.
struct ByteRegion {
    readCache* cache = nullptr;
    uint64_t position = 0;
    uint64_t end = 0;
};

bool takeByte(ByteRegion* region, uint8_t* value)
{
    if (region->position >= region->end) return false;
    if (rcReadFromCache(region->cache, region->position, 1, value) != noErr) return false;
    ++region->position;
    return true;
}

bool skipBytes(ByteRegion* region, uint64_t count)
{
    if (count > region->end - region->position) return false;
    region->position += count;
    return true;
}

// A descriptor's tag and its body, whose length is written in up to four bytes of 7 bits each.
bool takeDescriptor(ByteRegion* region, uint8_t* tag, ByteRegion* body)
{
    constexpr int kMaxLengthBytes = 4;
    if (!takeByte(region, tag)) return false;
    uint32_t length = 0;
    for (int index = 0;; ++index) {
        if (index == kMaxLengthBytes) return false;
        uint8_t part;
        if (!takeByte(region, &part)) return false;
        length = length << 7 | (uint32_t{part} & 0x7Fu);
        if ((part & 0x80) == 0) break;
    }
    if (length > region->end - region->position) return false;  // claims more than its parent holds
    *body = {region->cache, region->position, region->position + length};
    region->position += length;
    return true;
}

bool findDescriptor(ByteRegion* region, uint8_t wanted, ByteRegion* body)
{
    constexpr int kMaxDescriptors = 16;
    for (int visited = 0; visited < kMaxDescriptors; ++visited) {
        uint8_t tag;
        if (!takeDescriptor(region, &tag, body)) return false;
        if (tag == wanted) return true;
    }
    return false;
}

struct BitReader {
    const uint8_t* bytes = nullptr;
    uint32_t bitCount = 0;
    uint32_t next = 0;
};

bool takeBits(BitReader* reader, uint32_t count, uint32_t* value)
{
    if (count > reader->bitCount - reader->next) return false;
    uint32_t bits = 0;
    for (uint32_t index = 0; index < count; ++index, ++reader->next) {
        const uint32_t bit = uint32_t{reader->bytes[reader->next / 8]} >> (7 - reader->next % 8) & 1u;
        bits = bits << 1 | bit;
    }
    *value = bits;
    return true;
}

constexpr uint32_t kFrequencyEscape = 15;

bool takeFrequency(BitReader* reader, uint32_t* frequency)
{
    uint32_t index = 0;
    if (!takeBits(reader, 4, &index)) return false;
    if (index == kFrequencyEscape) return takeBits(reader, 24, frequency);
    *frequency = kAacFrequencies[index];
    return true;
}

bool takeObjectType(BitReader* reader, uint32_t* objectType)
{
    constexpr uint32_t kObjectTypeEscape = 31;
    constexpr uint32_t kEscapedBase = 32;
    if (!takeBits(reader, 5, objectType)) return false;
    if (*objectType != kObjectTypeEscape) return true;
    uint32_t extension = 0;
    if (!takeBits(reader, 6, &extension)) return false;
    *objectType = kEscapedBase + extension;
    return true;
}

bool isGeneralAudioObject(uint32_t objectType)
{
    constexpr uint32_t kGeneralAudio[] = {1, 2, 3, 4, 6, 7, 17, 19, 20, 21, 22, 23};
    return std::find(std::begin(kGeneralAudio), std::end(kGeneralAudio), objectType) != std::end(kGeneralAudio);
}

// Behind a general-audio configuration, the backward-compatible signal of SBR: the sync word
// 0x2B7, object type 5, the present flag and the output frequency, and behind those perhaps the
// signal of parametric stereo: the sync word 0x548 and its present flag. False when SBR is not there.
bool takeExplicitSbr(
    BitReader* reader, uint32_t objectType, uint32_t channelConfiguration, uint32_t* frequency, bool* parametricStereo)
{
    constexpr uint32_t kSyncExtension = 0x2B7;
    constexpr uint32_t kSbrObjectType = 5;
    uint32_t bits = 0;
    // GASpecificConfig: frame length, core coder (and its delay), extension flag.
    if (channelConfiguration == 0) return false;  // a program configuration follows, not read here
    if (!takeBits(reader, 1, &bits) || !takeBits(reader, 1, &bits)) return false;
    if (bits == 1 && !takeBits(reader, 14, &bits)) return false;
    uint32_t extensionFlag = 0;
    if (!takeBits(reader, 1, &extensionFlag)) return false;
    if ((objectType == 6 || objectType == 20) && !takeBits(reader, 3, &bits)) return false;
    if (extensionFlag == 1) {
        if (objectType == 22 && !takeBits(reader, 16, &bits)) return false;
        if ((objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23) &&
            !takeBits(reader, 3, &bits))
            return false;
        if (!takeBits(reader, 1, &bits)) return false;
    }
    uint32_t sync = 0, extensionType = 0, present = 0;
    if (!takeBits(reader, 11, &sync) || sync != kSyncExtension) return false;
    if (!takeObjectType(reader, &extensionType) || extensionType != kSbrObjectType) return false;
    if (!takeBits(reader, 1, &present) || present == 0) return false;
    if (!takeFrequency(reader, frequency)) return false;
    constexpr uint32_t kSyncParametricStereo = 0x548;
    uint32_t psSync = 0, psPresent = 0;
    *parametricStereo = takeBits(reader, 11, &psSync) && psSync == kSyncParametricStereo &&
        takeBits(reader, 1, &psPresent) && psPresent == 1;
    return true;
}

bool parseAudioSpecificConfig(ByteRegion config, AudioSpecificConfig* parsed)
{
    // Enough for the escapes, the SBR fields and the general-audio fields before the sync word.
    constexpr uint32_t kBytesNeeded = 16;
    constexpr uint32_t kSbrObjectType = 5;
    constexpr uint32_t kParametricStereoObjectType = 29;
    uint8_t bytes[kBytesNeeded] = {};
    uint32_t count = 0;
    while (count < kBytesNeeded && takeByte(&config, &bytes[count])) ++count;
    BitReader reader{bytes, count * 8, 0};
    uint32_t objectType = 0, channels = 0, coreFrequency = 0;
    if (!takeObjectType(&reader, &objectType) || !takeFrequency(&reader, &coreFrequency)) return false;
    if (!takeBits(&reader, 4, &channels)) return false;
    parsed->objectType = objectType;
    parsed->frequency = coreFrequency;
    parsed->channelConfiguration = static_cast<uint8_t>(channels);
    // SBR doubles the output rate of the core; the configuration names the output rate.
    uint32_t outputFrequency = 0;
    bool parametricStereo = objectType == kParametricStereoObjectType;
    if (objectType == kSbrObjectType || objectType == kParametricStereoObjectType) {
        if (!takeFrequency(&reader, &outputFrequency)) outputFrequency = 0;
    } else if (!isGeneralAudioObject(objectType) ||
        !takeExplicitSbr(&reader, objectType, channels, &outputFrequency, &parametricStereo)) {
        return true;
    }
    parsed->parametricStereoSignalled = parametricStereo;
    // Parametric stereo makes two channels of one.
    parsed->parametricStereo = parametricStereo && channels == 1;
    parsed->frequency = outputFrequency != 0 ? outputFrequency : coreFrequency * 2;
    parsed->sbr = true;
    return true;
}

}  // namespace

// 'esds': ES_Descriptor (03) > DecoderConfigDescriptor (04) > DecoderSpecificInfo (05).
bool aacReadElementaryStreamDescriptor(readCache* cache, const AtomSpan& esds, AudioSpecificConfig* config) noexcept
{
    constexpr uint8_t kESDescriptorTag = 0x03;
    constexpr uint8_t kDecoderConfigTag = 0x04;
    constexpr uint8_t kDecoderSpecificInfoTag = 0x05;
    constexpr uint32_t kFullAtomFields = 4;
    constexpr uint32_t kDecoderConfigFields = 13;  // object type, stream type, buffer size, two rates
    ByteRegion atomBody{cache, esds.body, esds.end};
    ByteRegion stream, decoderConfig, specificInfo;
    uint8_t flags;
    if (!skipBytes(&atomBody, kFullAtomFields)) return false;
    if (!findDescriptor(&atomBody, kESDescriptorTag, &stream)) return false;
    if (!skipBytes(&stream, 2) || !takeByte(&stream, &flags)) return false;  // ES_ID, flags
    if ((flags & 0x80) != 0 && !skipBytes(&stream, 2)) return false;         // dependsOn_ES_ID
    if ((flags & 0x40) != 0) {
        uint8_t urlLength;
        if (!takeByte(&stream, &urlLength) || !skipBytes(&stream, urlLength)) return false;
    }
    if ((flags & 0x20) != 0 && !skipBytes(&stream, 2)) return false;  // OCR_ES_Id
    if (!findDescriptor(&stream, kDecoderConfigTag, &decoderConfig)) return false;
    constexpr uint32_t kAverageBitRateOffset = 9;  // behind object type, stream type, buffer size, maximum
    uint8_t fields[kDecoderConfigFields];
    for (uint8_t& byte : fields) {
        if (!takeByte(&decoderConfig, &byte)) return false;
    }
    config->objectTypeIndication = fields[0];
    config->averageBitRate = bigEndian32(fields + kAverageBitRateOffset);
    if (!findDescriptor(&decoderConfig, kDecoderSpecificInfoTag, &specificInfo)) return false;
    return parseAudioSpecificConfig(specificInfo, config);
}

uint32_t aacChannelsOfConfiguration(uint8_t configuration) noexcept
{
    // 0 is given elsewhere; reserved values count as unknown.
    constexpr uint8_t kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};
    return kChannels[configuration & 0x0F];
}

uint8_t aacCodecOfConfig(const AudioSpecificConfig& config) noexcept
{
    constexpr uint8_t kMpeg4Audio = 0x40;
    constexpr uint8_t kMpeg2AacLowComplexity = 0x67;
    constexpr uint32_t kLowComplexity = 2;
    constexpr uint32_t kSbr = 5;
    constexpr uint32_t kParametricStereo = 29;
    constexpr uint32_t kLayer1 = 32, kLayer2 = 33, kLayer3 = 34;
    switch (config.objectTypeIndication) {
    case kMpeg4Audio: break;
    case 0x66:
    case 0x68: return amdCodecAac;  // MPEG-2 AAC Main and SSR
    case kMpeg2AacLowComplexity: return amdCodecAacLc;
    case 0x69:  // MPEG-2 audio, whose low rates writers use for Layer III
    case 0x6B: return amdCodecMP3;
    case 0xA5: return amdCodecAc3;
    case 0xA6: return amdCodecEac3;
    case 0xAD: return amdCodecOpus;
    case 0xDD: return amdCodecVorbis;
    default: return amdCodecUnknown;
    }
    if (config.objectType == kParametricStereo || (config.sbr && config.parametricStereoSignalled))
        return amdCodecHeAacV2;
    if (config.objectType == kSbr || (config.sbr && config.objectType == kLowComplexity)) return amdCodecHeAac;
    if (config.objectType == kLowComplexity) return amdCodecAacLc;
    switch (config.objectType) {
    case kLayer1: return amdCodecMP1;
    case kLayer2: return amdCodecMP2;
    case kLayer3: return amdCodecMP3;
    default: return isGeneralAudioObject(config.objectType) ? amdCodecAac : amdCodecUnknown;
    }
}
