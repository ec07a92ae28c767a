#include "metadata/aacTags.h"
#include "foundation/byteOrder.h"

#include "metadata/cachedFileRead.h"
#include "metadata/genreNames.h"
#include "metadata/mp3tags.h"
#include "metadata/pictureFormats.h"
#include "metadata/playerData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr OSErr kAtomNotFound = -1;

constexpr uint32_t kAtomHeaderLength = 8;
constexpr uint32_t kLargeAtomHeaderLength = 16;  // the header and the 64-bit size behind it
constexpr uint32_t kLargeSizeCode = 1;
static_assert(sizeof(QTAtomHeader) == kAtomHeaderLength);

// Well-formed files hold a handful of atoms on each level; a chain longer than this is not one.
constexpr uint32_t kMaxAtomsPerSearch = 1 << 16;
// Taggers write a few dozen items; the cap also bounds how often one field is joined.
constexpr uint32_t kMaxItemsPerList = 1024;
// A tag text is a line or a page; a value beyond this is taken for a damaged size.
constexpr uint32_t kMaxTextValueBytes = 16 << 20;
// Joining stops here, so that many items feeding one field cannot copy without end.
constexpr size_t kMaxJoinedTextUnits = 1 << 20;

// Behind a movie that comes first, this much of the rest is taken for other atoms, not sound.
constexpr uint64_t kOtherAtomsAllowance = 4096;
constexpr uint64_t kBytesPerSecondPerKbit = 128;  // 1024 bits to the thousand
constexpr uint64_t kBitRateStep = 8;

constexpr uint32_t kFtyp = fourCharCode("ftyp");
constexpr uint32_t kMoov = fourCharCode("moov");
constexpr uint32_t kMdat = fourCharCode("mdat");
constexpr uint32_t kMvhd = fourCharCode("mvhd");
constexpr uint32_t kUdta = fourCharCode("udta");
constexpr uint32_t kIlst = fourCharCode("ilst");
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

// Item types that begin with the copyright sign, the single byte 0xA9.
constexpr uint32_t signCode(const char (&rest)[4]) noexcept
{
    return uint32_t{0xA9} << 24 | uint32_t{static_cast<unsigned char>(rest[0])} << 16 |
        uint32_t{static_cast<unsigned char>(rest[1])} << 8 | uint32_t{static_cast<unsigned char>(rest[2])};
}

// 'meta' is taken to be the first child of 'udta': its header, then its version and flags.
constexpr uint64_t kMetaHeaderAndVersion = 12;

OSErr readAtomHeader(readCache* cache, uint64_t position, QTAtomHeader* header)
{
    const OSErr result = rcReadFromCache(cache, position, kAtomHeaderLength, header);
    if (result == noErr) aacSwapAtom(header);
    return result;
}

OSErr readUInt64(readCache* cache, uint64_t position, uint64_t* value)
{
    uint8_t bytes[8];
    const OSErr result = rcReadFromCache(cache, position, sizeof bytes, bytes);
    if (result == noErr) *value = bigEndian64(bytes);
    return result;
}

// Where a found atom lies. Its body starts behind the header; it ends at its size, or at the
// limit of the search when its size runs past it or is 0 (an atom that runs to the end).
struct AtomSpan {
    uint64_t start = 0;
    uint64_t body = 0;
    uint64_t end = 0;
};

bool spanOfFoundAtom(readCache* cache, uint64_t start, const QTAtomHeader& header, uint64_t limit, AtomSpan* span)
{
    limit = std::min(limit, cache->fileSize);
    uint64_t size = header.size;
    uint32_t headerLength = kAtomHeaderLength;
    if (header.size == kLargeSizeCode) {
        if (readUInt64(cache, start + kAtomHeaderLength, &size) != noErr) return false;
        headerLength = kLargeAtomHeaderLength;
    }
    if (start >= limit || limit - start < headerLength) return false;
    if (header.size != 0 && size < headerLength) return false;  // cannot hold its own header
    span->start = start;
    span->body = start + headerLength;
    span->end = header.size == 0 || size > limit - start ? limit : start + size;
    return true;
}

bool findChild(readCache* cache, const AtomSpan& parent, uint32_t type, AtomSpan* child)
{
    uint64_t position = parent.body;
    QTAtomHeader header;
    return findQTAtom(type, &position, parent.end, cache, &header) == noErr &&
        spanOfFoundAtom(cache, position, header, parent.end, child);
}

// Reads count bytes of a span's body at offset; false when they lie outside the span or the read fails.
bool readInSpan(readCache* cache, const AtomSpan& span, uint64_t offset, uint32_t count, uint8_t* bytes)
{
    const uint64_t bodyLength = span.end - span.body;
    if (offset > bodyLength || count > bodyLength - offset) return false;
    return rcReadFromCache(cache, span.body + offset, count, bytes) == noErr;
}

// --- Movie header and bit rate

struct MovieTimes {
    uint32_t timeScale = 0;
    uint64_t duration = 0;
};

// Version 1 holds 64-bit times; any other version is read with the 32-bit layout of version 0.
bool readMovieHeader(readCache* cache, const AtomSpan& mvhd, MovieTimes* times)
{
    constexpr uint32_t kVersion0Length = 24;  // through the preferred rate
    constexpr uint32_t kVersion1Length = 32;  // through the 64-bit duration
    uint8_t body[kVersion1Length];
    if (!readInSpan(cache, mvhd, 0, 1, body)) return false;
    if (body[0] == 1) {
        if (!readInSpan(cache, mvhd, 0, kVersion1Length, body)) return false;
        times->timeScale = bigEndian32(body + 20);
        times->duration = bigEndian64(body + 24);
    } else {
        if (!readInSpan(cache, mvhd, 0, kVersion0Length, body)) return false;
        times->timeScale = bigEndian32(body + 12);
        times->duration = bigEndian32(body + 16);
    }
    return true;
}

uint32_t wholeSeconds(const MovieTimes& times)
{
    if (times.timeScale == 0) return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(times.duration / times.timeScale, UINT32_MAX));
}

__extension__ using WideUnsigned = unsigned __int128;

// kbit/s from the bytes taken for sound, raised to a multiple of 8. Exact in wide integers:
// a 16.16 quotient of time scale and duration loses most of its digits on long files.
uint32_t bitRateEstimate(uint64_t soundBytes, const MovieTimes& times)
{
    if (times.duration == 0) return 0;
    const WideUnsigned bytesPerSecond = static_cast<WideUnsigned>(soundBytes) * times.timeScale / times.duration;
    const WideUnsigned largest = UINT32_MAX / kBitRateStep * kBitRateStep;
    WideUnsigned k = bytesPerSecond / kBytesPerSecondPerKbit;
    if (k % kBitRateStep != 0) k = (k / kBitRateStep + 1) * kBitRateStep;
    return static_cast<uint32_t>(std::min(k, largest));
}

// The bytes of sound data: the sizes of the top-level 'mdat' atoms together. Without one, all that
// follows the movie header less an allowance for other atoms (nothing when fewer bytes follow).
uint64_t soundBytesOf(readCache* cache, const AtomSpan& mvhd)
{
    const uint64_t fileSize = cache->fileSize;
    uint64_t total = 0;
    bool found = false;
    uint64_t position = 0;
    for (uint32_t visited = 0; visited < kMaxAtomsPerSearch && position < fileSize; ++visited) {
        QTAtomHeader header;
        AtomSpan atom;
        if (fileSize - position < kAtomHeaderLength || readAtomHeader(cache, position, &header) != noErr) break;
        if (!spanOfFoundAtom(cache, position, header, fileSize, &atom)) break;
        if (header.type == kMdat) {
            total += atom.end - atom.start;
            found = true;
        }
        position = atom.end;
    }
    if (found) return total;
    const uint64_t behindHeader = fileSize - mvhd.start;
    return behindHeader < kOtherAtomsAllowance ? 0 : behindHeader - kOtherAtomsAllowance;
}

// --- Sample description of the first audio track

struct AudioSpecificConfig {
    uint32_t frequency = 0;  // the output rate; 0 when the index is reserved
    uint8_t channelConfiguration = 0;
    bool sbr = false;  // the output rate is the doubled core rate
};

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

// Frequencies by their 4-bit index, shared by the AudioSpecificConfig and ADTS headers: 13 and
// 14 are reserved, 15 escapes to an explicit frequency (which an ADTS header cannot carry).
constexpr uint32_t kAacFrequencies[16] = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350, 0, 0, 0};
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
// 0x2B7, object type 5, the present flag and the output frequency. False when it is not there.
bool takeExplicitSbr(BitReader* reader, uint32_t objectType, uint32_t channelConfiguration, uint32_t* frequency)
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
    return takeFrequency(reader, frequency);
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
    parsed->frequency = coreFrequency;
    parsed->channelConfiguration = static_cast<uint8_t>(channels);
    // SBR doubles the output rate of the core; the configuration names the output rate.
    uint32_t outputFrequency = 0;
    if (objectType == kSbrObjectType || objectType == kParametricStereoObjectType) {
        if (!takeFrequency(&reader, &outputFrequency)) outputFrequency = 0;
    } else if (!isGeneralAudioObject(objectType) || !takeExplicitSbr(&reader, objectType, channels, &outputFrequency)) {
        return true;
    }
    parsed->frequency = outputFrequency != 0 ? outputFrequency : coreFrequency * 2;
    parsed->sbr = true;
    return true;
}

// 'esds': ES_Descriptor (03) > DecoderConfigDescriptor (04) > DecoderSpecificInfo (05).
bool readElementaryStreamDescriptor(readCache* cache, const AtomSpan& esds, AudioSpecificConfig* config)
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
    if (!skipBytes(&decoderConfig, kDecoderConfigFields)) return false;
    if (!findDescriptor(&decoderConfig, kDecoderSpecificInfoTag, &specificInfo)) return false;
    return parseAudioSpecificConfig(specificInfo, config);
}

uint32_t channelsOfConfiguration(uint8_t configuration)
{
    // 0 is given elsewhere; reserved values count as unknown.
    constexpr uint8_t kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};
    return kChannels[configuration & 0x0F];
}

bool isSoundMedia(readCache* cache, const AtomSpan& mdia)
{
    constexpr uint32_t kHandlerTypeOffset = 8;  // behind version, flags and the component type
    AtomSpan hdlr;
    uint8_t handler[4];
    return findChild(cache, mdia, kHdlr, &hdlr) && readInSpan(cache, hdlr, kHandlerTypeOffset, 4, handler) &&
        bigEndian32(handler) == kSoundHandler;
}

// What a sound sample entry says of rate and channels; the codec's own box may say better.
struct SoundEntry {
    uint32_t type = 0;
    uint32_t samplingRate = 0;
    uint32_t channels = 0;
    AtomSpan children;  // the boxes behind the entry's fields
};

// The generic fields of a sound sample entry. Versions 0 and 1 hold a 16.16 rate, version 2
// (QuickTime) a 64-bit float; each puts its children behind its own fields.
bool readSoundEntryFields(readCache* cache, const AtomSpan& entry, SoundEntry* sound)
{
    constexpr uint32_t kVersionOffset = 16;
    constexpr uint32_t kChannelCountOffset = 24;
    constexpr uint32_t kSampleRateOffset = 32;
    constexpr uint32_t kVersion2RateOffset = 40;
    constexpr uint32_t kVersion2ChannelsOffset = 48;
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
    } else {
        sound->channels = bigEndian16(fields + kChannelCountOffset);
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
    if (!findChild(cache, sound->children, kEsds, &esds) || !readElementaryStreamDescriptor(cache, esds, &config))
        return;
    if (config.channelConfiguration != 0) sound->channels = channelsOfConfiguration(config.channelConfiguration);
    if (sound->samplingRate == 0 || config.sbr) sound->samplingRate = config.frequency;
}

// The 'alac' box: the entry's 16.16 rate cannot hold rates above 65535 Hz.
void applyAppleLossless(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kChannelsOffset = 13;  // behind version, flags and nine bytes of the config
    constexpr uint32_t kRateOffset = 24;
    AtomSpan config;
    uint8_t channels = 0;
    uint8_t rate[4];
    if (!findChild(cache, sound->children, kAlac, &config)) return;
    if (readInSpan(cache, config, kChannelsOffset, 1, &channels) && channels != 0) sound->channels = channels;
    if (readInSpan(cache, config, kRateOffset, 4, rate) && bigEndian32(rate) != 0)
        sound->samplingRate = bigEndian32(rate);
}

// 'dfLa': the STREAMINFO block, whose 20-bit rate and 3-bit channel count follow ten bytes of sizes.
void applyFlac(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kStreamInfoOffset = 8;  // behind version, flags and the block header
    constexpr uint32_t kRateOffset = kStreamInfoOffset + 10;
    constexpr uint8_t kStreamInfoType = 0;
    AtomSpan box;
    uint8_t blockType = 0;
    uint8_t bits[3];
    if (!findChild(cache, sound->children, fourCharCode("dfLa"), &box)) return;
    if (!readInSpan(cache, box, 4, 1, &blockType) || (blockType & 0x7F) != kStreamInfoType) return;
    if (!readInSpan(cache, box, kRateOffset, sizeof bits, bits)) return;
    sound->samplingRate = uint32_t{bits[0]} << 12 | uint32_t{bits[1]} << 4 | uint32_t{bits[2]} >> 4;
    sound->channels = (uint32_t{bits[2]} >> 1 & 0x7u) + 1;
}

// 'dOps': the output channel count; Opus always decodes at 48 kHz.
void applyOpus(readCache* cache, SoundEntry* sound)
{
    constexpr uint32_t kOpusRate = 48000;
    constexpr uint32_t kChannelsOffset = 1;  // behind the version
    AtomSpan box;
    uint8_t channels = 0;
    if (!findChild(cache, sound->children, fourCharCode("dOps"), &box)) return;
    if (readInSpan(cache, box, kChannelsOffset, 1, &channels) && channels != 0) sound->channels = channels;
    sound->samplingRate = kOpusRate;
}

// The first entry of the track's sample description, whatever its codec. Offsets count from the
// entry's start.
void readSampleDescription(readCache* cache, const AtomSpan& mdia, audioTags* record)
{
    constexpr uint32_t kEntryListOffset = 8;  // behind version, flags and the entry count
    AtomSpan minf, stbl, stsd;
    if (!findChild(cache, mdia, kMinf, &minf) || !findChild(cache, minf, kStbl, &stbl) ||
        !findChild(cache, stbl, kStsd, &stsd))
        return;
    uint8_t counts[kEntryListOffset];
    if (!readInSpan(cache, stsd, 0, kEntryListOffset, counts) || bigEndian32(counts + 4) == 0) return;
    const uint64_t entryStart = stsd.body + kEntryListOffset;
    QTAtomHeader header;
    AtomSpan entry;
    if (entryStart >= stsd.end || readAtomHeader(cache, entryStart, &header) != noErr) return;
    if (!spanOfFoundAtom(cache, entryStart, header, stsd.end, &entry)) return;
    SoundEntry sound;
    sound.type = header.type;
    if (!readSoundEntryFields(cache, entry, &sound)) return;
    if (sound.children.body <= sound.children.end) {
        switch (sound.type) {
        case kMp4a: applyElementaryStream(cache, &sound); break;
        case kAlac: applyAppleLossless(cache, &sound); break;
        case fourCharCode("fLaC"): applyFlac(cache, &sound); break;
        case fourCharCode("Opus"): applyOpus(cache, &sound); break;
        default: break;  // 'ac-3', 'ec-3', 'lpcm', 'sowt', 'twos', 'ulaw', 'alaw': the entry says it
        }
    }
    record->mp3SamplingRate = sound.samplingRate;
    record->mp3ChannelMode = amdChannelModeOfCount(sound.channels);
}

void readFirstSoundTrack(readCache* cache, const AtomSpan& moov, audioTags* record)
{
    uint64_t position = moov.body;
    QTAtomHeader header;
    for (uint32_t tracks = 0; tracks < kMaxAtomsPerSearch; ++tracks) {
        AtomSpan trak, mdia;
        if (findQTAtom(kTrak, &position, moov.end, cache, &header) != noErr) return;
        if (!spanOfFoundAtom(cache, position, header, moov.end, &trak)) return;
        if (findChild(cache, trak, kMdia, &mdia) && isSoundMedia(cache, mdia)) {
            readSampleDescription(cache, mdia, record);
            return;
        }
        position = trak.end;
    }
}

// --- Item list

bool isPlayerData(const NMBStringRef& text)
{
    return std::any_of(kPlayerDataMarks.begin(), kPlayerDataMarks.end(),
        [&](std::string_view mark) { return NMBStringBeginsWithCString(text, mark.data(), 0); });
}

void joinText(NMBStringRef* field, const NMBStringRef& text)
{
    if (field->isNull()) {
        *field = text;
        return;
    }
    const std::u16string_view old = field->view();
    const std::u16string_view more = text.view();
    if (more.size() >= kMaxJoinedTextUnits || old.size() > kMaxJoinedTextUnits - 1 - more.size()) return;
    try {
        std::u16string joined;
        joined.reserve(old.size() + 1 + more.size());
        joined.append(old).append(1, u' ').append(more);
        NMBStringRef result = NMBStringRef::fromUnits(std::move(joined));
        if (!result.isNull()) *field = std::move(result);
    } catch (const std::bad_alloc&) {
        // Keeps what the field held.
    }
}

enum class ItemValue : uint8_t { text, year, genre, genreText, track, picture };

struct ItemRule {
    uint32_t type;
    ItemValue value;
    NMBStringRef audioTags::*field;  // text items only
};

constexpr ItemRule kItemRules[] = {
    {signCode("nam"), ItemValue::text, &audioTags::mp3SongTitleString},
    {signCode("ART"), ItemValue::text, &audioTags::mp3ArtistString},
    {signCode("alb"), ItemValue::text, &audioTags::mp3AlbumString},
    {signCode("wrt"), ItemValue::text, &audioTags::mp3ComposerString},
    {signCode("cmt"), ItemValue::text, &audioTags::mp3CommentString},
    {signCode("lyr"), ItemValue::text, &audioTags::mp3LyricsString},
    {fourCharCode("desc"), ItemValue::text, &audioTags::mp3LyricsString},
    {signCode("too"), ItemValue::text, &audioTags::mp3EncoderAppString},
    {signCode("day"), ItemValue::year, nullptr},
    {fourCharCode("gnre"), ItemValue::genre, nullptr},
    {signCode("gen"), ItemValue::genreText, nullptr},
    {fourCharCode("trkn"), ItemValue::track, nullptr},
    {fourCharCode("covr"), ItemValue::picture, nullptr},
};

constexpr uint32_t kItemValueOffset = 24;  // item header, 'data' header, value type and locale

enum class ValueRead : uint8_t { read, absent, failed };

// A value that does not fit in its item is absent; one that cannot be read from the file failed.
ValueRead readItemValue(
    readCache* cache, uint64_t item, uint32_t itemSize, uint32_t offset, uint32_t count, uint8_t* bytes)
{
    if (itemSize < offset || itemSize - offset < count) return ValueRead::absent;
    return rcReadFromCache(cache, item + offset, count, bytes) == noErr ? ValueRead::read : ValueRead::failed;
}

enum class Walk : uint8_t { goOn, stop };

Walk readYear(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    uint8_t digits[4];
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, 4, digits);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    // The characters are not tested for being digits, so letters give a number of their codes.
    int32_t year = 0;
    for (const uint8_t digit : digits) year = year * 10 + (static_cast<int8_t>(digit) - '0');
    record->mp3Year = static_cast<uint16_t>(year);
    return Walk::goOn;
}

Walk readGenre(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    uint8_t code[2];
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, 2, code);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    const uint16_t genre = bigEndian16(code);
    record->mp3Genre = static_cast<int16_t>(genre);
    record->mp3Genre2String = mp3LoadGenreString(genre);
    return Walk::goOn;
}

Walk readTrack(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    constexpr uint32_t kTrackOffset = 26;
    constexpr uint32_t kAmountOffset = 28;
    uint8_t number[2];
    if (readItemValue(cache, item, itemSize, kTrackOffset, 2, number) == ValueRead::read)
        record->mp3TheTrack = bigEndian16(number);
    const ValueRead read = readItemValue(cache, item, itemSize, kAmountOffset, 2, number);
    if (read == ValueRead::read) record->mp3TrackAmount = bigEndian16(number);
    return read == ValueRead::failed ? Walk::stop : Walk::goOn;
}

// The picture is the value behind the item's first 'data' header; its bytes, not its place in the
// item, tell the format.
void readCover(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    constexpr uint32_t kDataFieldsLength = 16;  // 'data' header, value type and locale
    constexpr uint32_t kData = fourCharCode("data");
    QTAtomHeader data;
    if (itemSize < kItemValueOffset || readAtomHeader(cache, item + kAtomHeaderLength, &data) != noErr) return;
    if (data.type != kData || data.size < kDataFieldsLength) return;
    const uint32_t length = data.size - kDataFieldsLength;
    if (length > itemSize - kItemValueOffset) return;
    Handle picture = amdReadPicture(cache, item + kItemValueOffset, length, cache->request.picture);
    if (!picture) return;
    const uint32_t type = amdPictureTypeOfSignature(picture->data(), picture->size());
    if (type == 0) return;
    DisposeHandle(record->mp3CoverArt);
    record->mp3CoverArt = std::move(picture);
    record->mp3CoverArtType = type;
    record->mp3CoverArtSize = length;
}

// What the walk keeps beside the record: a text genre counts only where no 'gnre' item is.
struct ItemWalkState {
    NMBStringRef genreText;
    bool numberedGenre = false;
    bool itemsFound = false;
};

Walk readItem(readCache* cache, uint64_t item, const QTAtomHeader& header, audioTags* record, ItemWalkState* state)
{
    const auto rule = std::find_if(
        std::begin(kItemRules), std::end(kItemRules), [&](const ItemRule& row) { return row.type == header.type; });
    if (rule == std::end(kItemRules)) return Walk::goOn;
    switch (rule->value) {
    case ItemValue::text: aacReadQuickTimeToNMBStringRef(cache, item, &(record->*rule->field)); return Walk::goOn;
    case ItemValue::year: return readYear(cache, item, header.size, record);
    case ItemValue::genre: state->numberedGenre = true; return readGenre(cache, item, header.size, record);
    case ItemValue::genreText: aacReadQuickTimeToNMBStringRef(cache, item, &state->genreText); return Walk::goOn;
    case ItemValue::track: return readTrack(cache, item, header.size, record);
    case ItemValue::picture: readCover(cache, item, header.size, record); return Walk::goOn;
    }
    return Walk::goOn;
}

// Items follow each other up to the end of the list; an item that cannot hold its header or
// claims more than the list holds ends the walk, as a failed read does.
void walkItems(readCache* cache, const AtomSpan& ilst, audioTags* record)
{
    ItemWalkState state;
    uint64_t position = ilst.body;
    for (uint32_t items = 0; items < kMaxItemsPerList && position < ilst.end; ++items) {
        QTAtomHeader header;
        if (readAtomHeader(cache, position, &header) != noErr) break;
        if (header.size < kAtomHeaderLength || header.size > ilst.end - position) break;
        state.itemsFound = true;
        if (readItem(cache, position, header, record, &state) == Walk::stop) break;
        position += header.size;
    }
    if (!state.numberedGenre && !state.genreText.isNull()) record->mp3Genre2String = std::move(state.genreText);
    if (state.itemsFound) record->mp3TagVersion = amdTagMP4;
}

// --- ADTS streams

constexpr uint32_t kAdtsHeaderLength = 7;
constexpr uint32_t kSamplesPerRawBlock = 1024;
// The frames are counted over this much of the stream; the rest is scaled by its size.
constexpr uint64_t kAdtsCountedBytes = 1 << 20;
constexpr uint32_t kId3v1TagLength = 128;

struct AdtsHeader {
    uint32_t frequencyIndex = 0;
    uint8_t channelConfiguration = 0;
    uint32_t frameLength = 0;
    uint32_t rawBlocks = 0;
};

// Sync 0xFFF, layer 0, a sampling-frequency index with a rate, and a length that holds the header.
bool parseAdtsHeader(const uint8_t* b, AdtsHeader* header)
{
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return false;
    header->frequencyIndex = (uint32_t{b[2]} >> 2) & 0x0Fu;
    if (kAacFrequencies[header->frequencyIndex] == 0) return false;
    header->channelConfiguration = static_cast<uint8_t>((b[2] & 0x01) << 2 | b[3] >> 6);
    header->frameLength = (uint32_t{b[3]} & 0x03u) << 11 | uint32_t{b[4]} << 3 | uint32_t{b[5]} >> 5;
    header->rawBlocks = (uint32_t{b[6]} & 0x03u) + 1;
    return header->frameLength >= kAdtsHeaderLength;
}

bool readAdtsHeader(readCache* cache, uint64_t position, AdtsHeader* header)
{
    uint8_t bytes[kAdtsHeaderLength];
    if (position > cache->fileSize || cache->fileSize - position < kAdtsHeaderLength) return false;
    return rcReadFromCache(cache, position, kAdtsHeaderLength, bytes) == noErr && parseAdtsHeader(bytes, header);
}

bool endsWithId3v1(readCache* cache, uint64_t streamStart)
{
    uint8_t tag[3];
    const uint64_t fileSize = cache->fileSize;
    return fileSize - streamStart >= kId3v1TagLength &&
        rcReadFromCache(cache, fileSize - kId3v1TagLength, sizeof tag, tag) == noErr && std::memcmp(tag, "TAG", 3) == 0;
}

// A raw AAC stream: frames with their own headers, after an optional ID3v2 tag.
bool readAdtsStream(readCache* cache, audioTags* record)
{
    constexpr uint64_t kBitsPerKbit = 1000;
    uint64_t start = 0;
    uint8_t magic[3];
    if (rcReadFromCache(cache, 0, sizeof magic, magic) == noErr && std::memcmp(magic, "ID3", 3) == 0) {
        mp3ReadV2Tags(record, &start, cache);
        if (start >= cache->fileSize) return false;
    }
    AdtsHeader first;
    if (!readAdtsHeader(cache, start, &first)) return false;
    uint64_t streamEnd = cache->fileSize;
    if (endsWithId3v1(cache, start)) streamEnd -= kId3v1TagLength;
    // Confirmed like an MPEG frame: a second header at the first one's length, or the end.
    const uint64_t second = start + first.frameLength;
    AdtsHeader next;
    if (second != streamEnd && !(readAdtsHeader(cache, second, &next) && next.frequencyIndex == first.frequencyIndex))
        return false;

    uint64_t blocks = 0;
    uint64_t position = start;
    bool cutShort = false;
    AdtsHeader frame = first;
    while (true) {
        if (frame.frameLength > streamEnd - position) {
            cutShort = true;  // a frame cut by the end of the file
            break;
        }
        blocks += frame.rawBlocks;
        position += frame.frameLength;
        if (position - start >= kAdtsCountedBytes || position == streamEnd) break;
        if (!readAdtsHeader(cache, position, &frame) || frame.frequencyIndex != first.frequencyIndex) {
            cutShort = true;
            break;
        }
    }
    const uint64_t counted = position - start;
    const uint64_t soundBytes = cutShort ? counted : streamEnd - start;
    if (counted == 0) return false;
    const uint32_t rate = kAacFrequencies[first.frequencyIndex];
    const WideUnsigned samples = static_cast<WideUnsigned>(blocks) * kSamplesPerRawBlock * soundBytes / counted;
    record->mp3SamplingRate = rate;
    record->mp3ChannelMode = amdChannelModeOfCount(channelsOfConfiguration(first.channelConfiguration));
    record->mp3SongLen = static_cast<uint32_t>(std::min<WideUnsigned>(samples / rate, UINT32_MAX));
    if (samples != 0) {
        const WideUnsigned bitsPerSecond = static_cast<WideUnsigned>(soundBytes) * 8 * rate;
        const WideUnsigned kbits = (bitsPerSecond + samples * kBitsPerKbit / 2) / (samples * kBitsPerKbit);
        record->mp3BitRate = static_cast<uint32_t>(std::min<WideUnsigned>(kbits, UINT32_MAX));
    }
    return true;
}

// --- The file

bool readMovie(readCache* cache, audioTags* record)
{
    const uint64_t fileSize = cache->fileSize;
    QTAtomHeader header;
    AtomSpan ftyp, moov, mvhd, udta, ilst;
    if (readAtomHeader(cache, 0, &header) != noErr || header.type != kFtyp) return false;
    if (!spanOfFoundAtom(cache, 0, header, fileSize, &ftyp)) return false;

    uint64_t position = ftyp.end;
    if (findQTAtom(kMoov, &position, fileSize, cache, &header) != noErr) return false;
    if (!spanOfFoundAtom(cache, position, header, fileSize, &moov)) return false;

    position = moov.body;
    if (findQTAtom(kMvhd, &position, moov.end, cache, &header) != noErr) return false;
    if (!spanOfFoundAtom(cache, position, header, moov.end, &mvhd)) return false;
    MovieTimes times;
    if (!readMovieHeader(cache, mvhd, &times)) return false;
    record->mp3SongLen = wholeSeconds(times);
    record->mp3BitRate = record->mp3SongLen == 0 ? 0 : bitRateEstimate(soundBytesOf(cache, mvhd), times);

    readFirstSoundTrack(cache, moov, record);

    // A file that nobody tagged has no 'udta', 'meta' or 'ilst': it is read, with no tags.
    position = mvhd.end;
    if (findQTAtom(kUdta, &position, moov.end, cache, &header) != noErr) return true;
    if (!spanOfFoundAtom(cache, position, header, moov.end, &udta)) return true;

    position = udta.body + kMetaHeaderAndVersion;
    if (findQTAtom(kIlst, &position, udta.end, cache, &header) != noErr) return true;
    if (!spanOfFoundAtom(cache, position, header, udta.end, &ilst)) return true;
    walkItems(cache, ilst, record);
    return true;
}

}  // namespace

void aacSwapAtom(QTAtomHeader* header) noexcept
{
    header->size = fromStoredBigEndian(header->size);
    header->type = fromStoredBigEndian(header->type);
}

OSErr findQTAtom(uint32_t type, uint64_t* position, uint64_t limit, readCache* cache, QTAtomHeader* header) noexcept
{
    // Nothing is followed past the end of the file, whatever limit the caller gives.
    const uint64_t end = std::min(limit, cache->fileSize);
    for (uint32_t visited = 0; visited < kMaxAtomsPerSearch; ++visited) {
        if (*position >= limit || limit - *position < kAtomHeaderLength) return kAtomNotFound;
        const OSErr headerResult = readAtomHeader(cache, *position, header);
        if (headerResult != noErr) return headerResult;
        if (header->type == type) return noErr;
        uint64_t size = header->size;
        if (header->size == kLargeSizeCode) {
            const OSErr sizeResult = readUInt64(cache, *position + kAtomHeaderLength, &size);
            if (sizeResult != noErr) return sizeResult;
            if (size < kLargeAtomHeaderLength) return kAtomNotFound;
        } else if (size < kAtomHeaderLength) {
            return kAtomNotFound;  // 0 ends the chain; 2 to 7 cannot hold their own header
        }
        // By subtraction, so that no size can overflow the position.
        if (*position >= end || size >= end - *position) return kAtomNotFound;
        *position += size;
    }
    return kAtomNotFound;
}

OSErr aacReadQuickTimeToNMBStringRef(readCache* cache, uint64_t itemPosition, NMBStringRef* field) noexcept
{
    constexpr uint32_t kDataFieldsLength = 16;  // 'data' header, value type and locale
    QTAtomHeader item, data;
    OSErr result = readAtomHeader(cache, itemPosition, &item);
    if (result == noErr) result = readAtomHeader(cache, itemPosition + kAtomHeaderLength, &data);
    if (result != noErr) return result;
    if (data.size < kDataFieldsLength) return noErr;  // no room for a value
    const uint32_t length = data.size - kDataFieldsLength;
    // The value lies inside its item and inside the file, or it is a failed read: nothing of a
    // size that the file does not hold is allocated.
    if (item.size < kItemValueOffset || length > item.size - kItemValueOffset) return eofErr;
    const uint64_t available = cache->fileSize - itemPosition;
    if (available < kItemValueOffset || length > available - kItemValueOffset) return eofErr;
    if (length > kMaxTextValueBytes) return paramErr;

    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t{length} + 2]());
    if (bytes == nullptr) return memFullErr;
    if (length > 0) {
        result = rcReadFromCache(cache, itemPosition + kItemValueOffset, length, bytes.get());
        if (result != noErr) return result;
    }
    const NMBStringRef text = NMBStringFromUTF8(bytes.get(), static_cast<int32_t>(length));
    if (text.isNull()) return memFullErr;
    if (!isPlayerData(text)) joinText(field, text);
    return noErr;
}

bool aacGetFileInfo(const NMBStringRef& path, audioTags* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    // Set before anything can fail: no reader determined the channels yet.
    record->mp3ChannelMode = kChannelModeUnknown;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) {
        QTAtomHeader first;
        const bool movie = readAtomHeader(cache, 0, &first) == noErr && first.type == kFtyp;
        return movie ? readMovie(cache, record) : readAdtsStream(cache, record);
    });
}
