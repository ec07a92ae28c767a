#include "metadata/mp4/aacSampleEntries.h"

#include "foundation/byteOrder.h"
#include "metadata/codecCodes.h"
#include "metadata/mp4/aacDescriptors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kTrak = fourCharCode("trak");
constexpr uint32_t kMdia = fourCharCode("mdia");
constexpr uint32_t kHdlr = fourCharCode("hdlr");
constexpr uint32_t kMinf = fourCharCode("minf");
constexpr uint32_t kStbl = fourCharCode("stbl");
constexpr uint32_t kStsd = fourCharCode("stsd");
constexpr uint32_t kEsds = fourCharCode("esds");
constexpr uint32_t kMp4a = fourCharCode("mp4a");
constexpr uint32_t kAlac = fourCharCode("alac");
constexpr uint32_t kSoundHandler = fourCharCode("soun");

bool isSoundMedia(readCache* cache, const AtomSpan& mdia)
{
    constexpr uint32_t kHandlerTypeOffset = 8;  // behind version, flags and the component type
    AtomSpan hdlr;
    uint8_t handler[4];
    return aacFindChild(cache, mdia, kHdlr, &hdlr) && aacReadInSpan(cache, hdlr, kHandlerTypeOffset, 4, handler) &&
        bigEndian32(handler) == kSoundHandler;
}

// What a sound sample entry says of rate and channels; the codec's own box may say better.
struct SoundEntry {
    uint32_t type = 0;
    uint32_t samplingRate = 0;
    uint32_t channels = 0;
    uint32_t sampleSize = 0;      // the entry's own field, which only PCM entries fill truly
    uint32_t bitsPerSample = 0;   // lossless and PCM streams only
    uint32_t averageBitRate = 0;  // bit/s, where the codec's box gives one
    uint8_t codec = amdCodecUnknown;
    AtomSpan children;  // the boxes behind the entry's fields
};

// The generic fields of a sound sample entry. Versions 0 and 1 hold a 16.16 rate, version 2
// (QuickTime) a 64-bit float; each puts its children behind its own fields.
bool readSoundEntryFields(readCache* cache, const AtomSpan& entry, SoundEntry* sound)
{
    constexpr uint32_t kVersionOffset = 16;
    constexpr uint32_t kChannelCountOffset = 24;
    constexpr uint32_t kSampleSizeOffset = 26;
    constexpr uint32_t kSampleRateOffset = 32;
    constexpr uint32_t kVersion2RateOffset = 40;
    constexpr uint32_t kVersion2ChannelsOffset = 48;
    constexpr uint32_t kVersion2BitsOffset = 56;
    constexpr uint32_t kChildrenOffset[] = {36, 52, 72};
    constexpr uint32_t kLongestFields = 72;
    constexpr uint32_t kVersion2 = 2;
    constexpr double kLargestRate = 4294967295.0;
    uint8_t fields[kLongestFields];
    if (entry.body != entry.start + kAtomHeaderLength || entry.end - entry.start < kChildrenOffset[0]) return false;
    if (rcReadFromCache(cache, entry.start, kChildrenOffset[0], fields) != noErr) return false;
    const uint16_t version = bigEndian16(fields + kVersionOffset);
    if (version >= std::size(kChildrenOffset)) return false;  // a layout of its own
    if (entry.end - entry.start < kChildrenOffset[version]) return false;
    if (version == kVersion2) {
        if (rcReadFromCache(cache, entry.start, kChildrenOffset[version], fields) != noErr) return false;
        double rate = 0;
        const uint64_t bits = bigEndian64(fields + kVersion2RateOffset);
        std::memcpy(&rate, &bits, sizeof rate);
        sound->samplingRate = rate > 0 && rate <= kLargestRate ? static_cast<uint32_t>(rate) : 0;
        sound->channels = bigEndian32(fields + kVersion2ChannelsOffset);
        sound->sampleSize = bigEndian32(fields + kVersion2BitsOffset);
    } else {
        sound->channels = bigEndian16(fields + kChannelCountOffset);
        sound->sampleSize = bigEndian16(fields + kSampleSizeOffset);
        sound->samplingRate = bigEndian32(fields + kSampleRateOffset) >> 16;
    }
    sound->children = entry;
    sound->children.body = entry.start + kChildrenOffset[version];
    return true;
}

// 'esds': writers put 2 channels into the entry even for mono AAC, and the core rate for HE-AAC.
void applyElementaryStream(readCache* cache, SoundEntry* sound)
{
    AtomSpan esds;
    AudioSpecificConfig config;
    // QuickTime's version 1 entries keep it inside a 'wave' atom.
    if (!aacFindChild(cache, sound->children, kEsds, &esds) &&
        !aacFindPath(cache, sound->children, {fourCharCode("wave"), kEsds}, &esds))
        return;
    const bool whole = aacReadElementaryStreamDescriptor(cache, esds, &config);
    sound->codec = aacCodecOfConfig(config);
    if (!whole) return;
    sound->averageBitRate = config.averageBitRate;
    if (config.channelConfiguration != 0) sound->channels = aacChannelsOfConfiguration(config.channelConfiguration);
    if (config.parametricStereo) sound->channels = 2;
    if (sound->samplingRate == 0 || config.sbr) sound->samplingRate = config.frequency;
}

// The 'alac' box: the entry's 16.16 rate cannot hold rates above 65535 Hz.
void applyAppleLossless(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kBitDepthOffset = 9;   // behind version, flags, frame length and version
    constexpr uint32_t kChannelsOffset = 13;  // behind version, flags and nine bytes of the config
    constexpr uint32_t kRateOffset = 24;
    AtomSpan config;
    uint8_t channels = 0;
    uint8_t depth = 0;
    uint8_t rate[4];
    if (!aacFindChild(cache, sound->children, kAlac, &config)) return;
    if (aacReadInSpan(cache, config, kBitDepthOffset, 1, &depth)) sound->bitsPerSample = depth;
    if (aacReadInSpan(cache, config, kChannelsOffset, 1, &channels) && channels != 0) sound->channels = channels;
    if (aacReadInSpan(cache, config, kRateOffset, 4, rate) && bigEndian32(rate) != 0)
        sound->samplingRate = bigEndian32(rate);
}

// 'dfLa': the STREAMINFO block, whose 20-bit rate, 3-bit channel count and 5-bit sample size
// follow ten bytes of sizes.
void applyFlac(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kStreamInfoOffset = 8;  // behind version, flags and the block header
    constexpr uint32_t kRateOffset = kStreamInfoOffset + 10;
    constexpr uint8_t kStreamInfoType = 0;
    AtomSpan box;
    uint8_t blockType = 0;
    uint8_t bits[3];
    if (!aacFindChild(cache, sound->children, fourCharCode("dfLa"), &box)) return;
    if (!aacReadInSpan(cache, box, 4, 1, &blockType) || (blockType & 0x7F) != kStreamInfoType) return;
    if (!aacReadInSpan(cache, box, kRateOffset, sizeof bits, bits)) return;
    sound->samplingRate = uint32_t{bits[0]} << 12 | uint32_t{bits[1]} << 4 | uint32_t{bits[2]} >> 4;
    sound->channels = (uint32_t{bits[2]} >> 1 & 0x7u) + 1;
    uint8_t lastBits = 0;
    if (aacReadInSpan(cache, box, kRateOffset + sizeof bits, 1, &lastBits))
        sound->bitsPerSample = ((uint32_t{bits[2]} & 1u) << 4 | uint32_t{lastBits} >> 4) + 1;
}

// 'dOps': the output channel count; Opus always decodes at 48 kHz.
void applyOpus(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kOpusRate = 48000;
    constexpr uint32_t kChannelsOffset = 1;  // behind the version
    AtomSpan box;
    uint8_t channels = 0;
    if (!aacFindChild(cache, sound->children, fourCharCode("dOps"), &box)) return;
    if (aacReadInSpan(cache, box, kChannelsOffset, 1, &channels) && channels != 0) sound->channels = channels;
    sound->samplingRate = kOpusRate;
}

// Channels of the Dolby coding modes (1+1, 1/0, 2/0, 3/0, 2/1, 3/1, 2/2, 3/2), the LFE channel aside.
constexpr uint8_t kDolbyChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

uint32_t dolbyChannels(uint8_t codingMode, uint8_t lfe) { return kDolbyChannels[codingMode & 7] + (lfe & 1); }

// 'dac3': writers put 2 channels into the entry whatever the stream holds; its coding mode and
// LFE flag follow the rate code, the stream id and the service mode.
void applyAc3(readCache* cache, SoundEntry* sound)
{
    AtomSpan box;
    uint8_t bits[2];
    if (!aacFindChild(cache, sound->children, fourCharCode("dac3"), &box) || !aacReadInSpan(cache, box, 0, 2, bits))
        return;
    sound->channels = dolbyChannels(bits[1] >> 3, bits[1] >> 2);
}

// The channels that a dependent substream's locations add, first bit first: the Lc/Rc pair,
// Lrs/Rrs pair, Cs, Ts, Lsd/Rsd pair, Lw/Rw pair, Lvh/Rvh pair, Cvh, LFE2.
constexpr uint8_t kLocationChannels[9] = {2, 2, 1, 1, 2, 2, 2, 1, 1};

// 'dec3': the first independent substream's coding mode, and the locations its dependent
// substreams add (7.1 is 5.1 and an Lrs/Rrs pair). Further independent substreams are programs
// of their own, so then the count is left unknown.
void applyEnhancedAc3(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kFirstSubstreamLength = 4;  // rate and stream id, modes, dependents, locations
    AtomSpan box;
    uint8_t bits[2 + kFirstSubstreamLength];
    if (!aacFindChild(cache, sound->children, fourCharCode("dec3"), &box) ||
        !aacReadInSpan(cache, box, 0, sizeof bits - 1, bits))
        return;
    const uint32_t furtherIndependent = bits[1] & 7u;
    const uint32_t dependent = uint32_t{bits[4]} >> 1 & 0xFu;
    if (furtherIndependent != 0) {
        sound->channels = 0;
        return;
    }
    uint32_t channels = dolbyChannels(bits[3] >> 1, bits[3]);
    if (dependent != 0) {
        if (!aacReadInSpan(cache, box, sizeof bits - 1, 1, bits + sizeof bits - 1)) {
            sound->channels = 0;
            return;
        }
        const uint32_t locations = (uint32_t{bits[4]} & 1u) << 8 | bits[5];
        for (uint32_t i = 0; i < std::size(kLocationChannels); ++i) {
            if ((locations >> (8 - i) & 1u) != 0) channels += kLocationChannels[i];
        }
    }
    sound->channels = channels;
}

// MPEG-1 audio names no layer in its descriptor: the header of the first frame, at the first
// chunk's offset, does. One small read, and only for such a track.
uint8_t mpegAudioLayerCodec(readCache* cache, const AtomSpan& stbl)
{
    constexpr uint32_t kOffsetsFields = 8;  // version, flags and the count
    AtomSpan offsets;
    uint8_t first[8];
    uint64_t offset = 0;
    if (aacFindChild(cache, stbl, fourCharCode("stco"), &offsets) &&
        aacReadInSpan(cache, offsets, kOffsetsFields, 4, first))
        offset = bigEndian32(first);
    else if (aacFindChild(cache, stbl, fourCharCode("co64"), &offsets) &&
        aacReadInSpan(cache, offsets, kOffsetsFields, 8, first))
        offset = bigEndian64(first);
    else
        return amdCodecMP3;
    uint8_t header[2];
    if (offset > rcFileSize(cache) || rcFileSize(cache) - offset < sizeof header ||
        rcReadFromCache(cache, offset, sizeof header, header) != noErr || header[0] != 0xFF ||
        (header[1] & 0xE0) != 0xE0)
        return amdCodecMP3;
    constexpr uint8_t kLayerCodecs[4] = {amdCodecMP3, amdCodecMP3, amdCodecMP2, amdCodecMP1};  // by the layer bits
    return kLayerCodecs[header[1] >> 1 & 3];
}

// PCM entries hold the sample size in their own field, which other codecs fill with a default.
void applyPcmSampleSize(readCache*, SoundEntry* sound) { sound->bitsPerSample = sound->sampleSize; }

// What betters the entry's fields, by the entry's type; others ('ulaw', 'alaw' and the like) keep
// what the entry says.
struct CodecRule {
    uint32_t entryType;
    void (*apply)(readCache* cache, SoundEntry* sound);
};

constexpr CodecRule kCodecRules[] = {
    {kMp4a, applyElementaryStream},
    {kAlac, applyAppleLossless},
    {fourCharCode("fLaC"), applyFlac},
    {fourCharCode("Opus"), applyOpus},
    {fourCharCode("ac-3"), applyAc3},
    {fourCharCode("ec-3"), applyEnhancedAc3},
    {fourCharCode("lpcm"), applyPcmSampleSize},
    {fourCharCode("sowt"), applyPcmSampleSize},
    {fourCharCode("twos"), applyPcmSampleSize},
    {fourCharCode("raw "), applyPcmSampleSize},
};

}  // namespace

bool aacFindSoundMedia(readCache* cache, const AtomSpan& moov, AtomSpan* mdia) noexcept
{
    AtomSpan rest = moov;  // the tracks not yet looked at
    for (uint32_t tracks = 0; tracks < kMaxAtomsPerSearch; ++tracks) {
        AtomSpan trak;
        if (!aacFindChild(cache, rest, kTrak, &trak)) return false;
        if (aacFindChild(cache, trak, kMdia, mdia) && isSoundMedia(cache, *mdia)) return true;
        rest.body = trak.end;
    }
    return false;
}

// The first entry of the track's sample description, whatever its codec. Offsets count from the
// entry's start.
void aacReadSampleDescription(
    readCache* cache, const AtomSpan& mdia, audioRecord* record, uint32_t* averageBitRate) noexcept
{
    if (averageBitRate != nullptr) *averageBitRate = 0;
    constexpr uint32_t kEntryListOffset = 8;  // behind version, flags and the entry count
    AtomSpan stbl, stsd;
    if (!aacFindPath(cache, mdia, {kMinf, kStbl}, &stbl) || !aacFindChild(cache, stbl, kStsd, &stsd)) return;
    uint8_t counts[kEntryListOffset];
    if (!aacReadInSpan(cache, stsd, 0, kEntryListOffset, counts) || bigEndian32(counts + 4) == 0) return;
    const uint64_t entryStart = stsd.body + kEntryListOffset;
    QTAtomHeader header;
    AtomSpan entry;
    if (!aacAtomAt(cache, entryStart, stsd.end, &header, &entry)) return;
    SoundEntry sound;
    sound.type = header.type;
    sound.codec = amdCodecOfFormatCode(sound.type);
    if (!readSoundEntryFields(cache, entry, &sound)) return;
    const auto codec = std::find_if(std::begin(kCodecRules), std::end(kCodecRules),
        [&](const CodecRule& rule) { return rule.entryType == sound.type; });
    if (codec != std::end(kCodecRules) && sound.children.body <= sound.children.end) codec->apply(cache, &sound);
    record->sampleRate = sound.samplingRate;
    record->extras.codec = sound.codec == amdCodecMP3 ? mpegAudioLayerCodec(cache, stbl) : sound.codec;
    record->channelMode = amdChannelModeOfCount(sound.channels);
    // A count or size that the record cannot hold is no stream's: it stays unknown.
    if (sound.channels <= UINT16_MAX) record->channels = static_cast<uint16_t>(sound.channels);
    if (sound.bitsPerSample <= UINT16_MAX) record->bitsPerSample = static_cast<uint16_t>(sound.bitsPerSample);
    if (averageBitRate != nullptr) *averageBitRate = sound.averageBitRate;
}
