#include "metadata/riff/miWAVE.h"
#include "foundation/byteOrder.h"

#include "metadata/cachedFileRead.h"
#include "metadata/codecCodes.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr uint32_t kRiffCode = fourCharCode("RIFF");
constexpr uint32_t kWaveCode = fourCharCode("WAVE");
constexpr uint32_t kFormatCode = fourCharCode("fmt ");
constexpr uint32_t kFactCode = fourCharCode("fact");
constexpr uint32_t kDataCode = fourCharCode("data");
constexpr uint32_t kListCode = fourCharCode("LIST");
constexpr uint32_t kInfoCode = fourCharCode("INFO");
constexpr uint32_t kId3Code = fourCharCode("id3 ");
constexpr uint32_t kUpperId3Code = fourCharCode("ID3 ");

constexpr uint32_t kFormatReadSize = 24;      // the header and the first 16 body bytes
constexpr uint32_t kSubFormatOffset = 32;     // the sub-format GUID of an extensible "fmt " chunk
constexpr uint32_t kExtensibleBodySize = 40;  // a body that holds the whole GUID
constexpr uint32_t kFactReadSize = 12;
constexpr uint32_t kListTypeSize = 4;

constexpr uint16_t kFormatPCM = 1;
constexpr uint16_t kFormatIEEEFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct waveFormat {
    uint16_t tag = 0;  // an extensible chunk's sub-format in place of 0xFFFE
    uint16_t channels = 0;
    uint32_t sampleRateField = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

bool readFormat(readCache* cache, uint64_t chunkStart, uint32_t bodySize, waveFormat* format)
{
    uint8_t bytes[kFormatReadSize];
    if (rcReadFromCache(cache, chunkStart, kFormatReadSize, bytes) != noErr) return false;
    format->tag = littleEndian16(bytes + 8);
    format->channels = littleEndian16(bytes + 10);
    format->sampleRateField = littleEndian32(bytes + 12);
    format->byteRate = littleEndian32(bytes + 16);
    format->blockAlign = littleEndian16(bytes + 20);
    format->bitsPerSample = littleEndian16(bytes + 22);
    // The GUID's first two bytes are the format tag it stands for; a chunk too short to hold it
    // stays a format of its own.
    if (format->tag != kFormatExtensible || bodySize < kExtensibleBodySize) return true;
    uint8_t subFormat[2];
    if (rcReadFromCache(cache, chunkStart + kSubFormatOffset, sizeof subFormat, subFormat) != noErr) return false;
    format->tag = littleEndian16(subFormat);
    return true;
}

// Sample data that is stored as it plays: its length follows from the byte rate alone.
bool isUncompressed(uint16_t tag) { return tag == kFormatPCM || tag == kFormatIEEEFloat; }

// The bytes a second of stored samples takes. The byte rate field is the writers' own sum and
// often wrong (24 bits in 4-byte slots, an odd block align); rate × block align is what the
// samples take, and where the two disagree the field is the damaged one.
uint64_t uncompressedByteRate(const waveFormat& format)
{
    const uint64_t frames = uint64_t{format.sampleRateField} * format.blockAlign;
    return frames != 0 ? frames : format.byteRate;
}

// The INFO texts of a LIST chunk's body into the fields of the table.
struct infoRule {
    uint32_t identifier;
    NMBStringRef audioRecord::*field;  // null for the year and the track
};

constexpr uint32_t kYearCode = fourCharCode("ICRD");
constexpr uint32_t kTrackCode = fourCharCode("ITRK");
constexpr uint32_t kPartCode = fourCharCode("IPRT");

constexpr infoRule kInfoRules[] = {
    {fourCharCode("INAM"), &audioRecord::title},
    {fourCharCode("IART"), &audioRecord::artist},
    {fourCharCode("IPRD"), &audioRecord::album},
    {fourCharCode("IGNR"), &audioRecord::genreText},
    {fourCharCode("ICMT"), &audioRecord::comment},
    {fourCharCode("ISFT"), &audioRecord::encoder},
    {fourCharCode("IMUS"), &audioRecord::composer},
    {fourCharCode("IWRI"), &audioRecord::composer},
    {kYearCode, nullptr},
    {kTrackCode, nullptr},
    {kPartCode, nullptr},
};

// The first text of each field counts; a later one that feeds the same field is stepped over.
void storeInfoText(audioRecord* tags, uint32_t identifier, NMBStringRef&& text)
{
    const auto rule = std::find_if(std::begin(kInfoRules), std::end(kInfoRules),
        [identifier](const infoRule& row) { return row.identifier == identifier; });
    if (rule == std::end(kInfoRules) || text.isNull()) return;
    if (rule->field != nullptr) {
        NMBStringRef& field = tags->*rule->field;
        if (field.isNull()) field = std::move(text);
    } else if (identifier == kYearCode) {
        if (tags->year == 0) tags->year = ttYearOfDate(text);
    } else if (tags->track == 0) {
        ttDecodeNumberPair(text, &tags->track, &tags->trackCount);
    }
}

// listed, when given, also receives every text as stored.
void readInfoList(readCache* cache, uint64_t body, uint32_t bodySize, audioRecord* tags, audioRecord* listed)
{
    const uint64_t end = body + bodySize;
    uint64_t position = body + kListTypeSize;
    for (uint32_t count = 0; count < kMaxChunksPerWalk && position < end && end - position >= kChunkHeaderSize;
         ++count) {
        uint8_t header[kChunkHeaderSize];
        if (rcReadFromCache(cache, position, kChunkHeaderSize, header) != noErr) return;
        const uint32_t size = littleEndian32(header + 4);
        if (size > end - position - kChunkHeaderSize) return;
        NMBStringRef text = miReadChunkText(cache, position + kChunkHeaderSize, size);
        if (listed != nullptr) ttListTagItem(listed, ttFourCharKey(bigEndian32(header)), text);
        storeInfoText(tags, bigEndian32(header), std::move(text));
        position = miNextChunkStart(cache, position, size);
    }
}

bool isInfoList(readCache* cache, uint64_t body, uint32_t bodySize)
{
    uint32_t type = 0;
    return bodySize >= kListTypeSize && rcReadUInt32FromCache(cache, body, rcBigEndian, &type) == noErr &&
        type == kInfoCode;
}

// What the walk has found so far. A PCM file is decided by its "fmt " chunk (its duration by the
// RIFF size until a "data" chunk says better); any other format by a "fact" chunk behind it.
struct waveWalk {
    waveFormat format;  // of the last "fmt " chunk
    bool decided = false;
    bool awaitingData = false;
    bool awaitingFact = false;
    uint32_t duration = 0;
    uint64_t milliseconds = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint64_t byteRate = 0;  // of uncompressed samples
};

constexpr uint64_t kMillisecondsPerSecond = 1000;

// Milliseconds of `count` units at `perSecond` of them, truncated; 0 at a rate of 0.
uint64_t millisecondsOf(uint64_t count, uint64_t perSecond)
{
    return scaledQuotient(count, kMillisecondsPerSecond, perSecond);
}

void takeFormat(waveWalk* walk, uint64_t riffBytes)
{
    const waveFormat& format = walk->format;
    walk->channels = format.channels;
    if (isUncompressed(format.tag)) {
        walk->sampleRate = format.sampleRateField;
        walk->byteRate = uncompressedByteRate(format);
        walk->duration = walk->byteRate == 0 ? 0 : saturated32(riffBytes / walk->byteRate);
        walk->milliseconds = millisecondsOf(riffBytes, walk->byteRate);
        walk->decided = true;
        walk->awaitingData = true;
        walk->awaitingFact = false;
    } else {
        walk->sampleRate = format.sampleRateField;
        walk->milliseconds = 0;
        walk->decided = false;
        walk->awaitingData = false;
        walk->awaitingFact = true;
    }
}

bool readWave(readCache* cache, miSoundSummary* summary, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    miFileHeader file;
    if (!miReadFileHeader(cache, rcLittleEndian, &file)) return false;
    if (file.container != kRiffCode || file.formType != kWaveCode) return false;
    // A cut recording's length is what it holds.
    const uint64_t riffBytes = file.size;

    waveWalk walk;
    audioRecord infoTags;
    bool id3Read = false;
    const auto store = [&] {
        miSetSoundSummary(summary, walk.duration, walk.sampleRate, static_cast<int32_t>(walk.channels));
    };

    // Once decided, a damaged chunk further on only ends the walk: what was found stands.
    miWalkChunks(
        cache, kFileHeaderSize, rcLittleEndian, [&](uint32_t identifier, uint64_t position, uint32_t bodySize) {
            const uint64_t body = position + kChunkHeaderSize;
            const uint64_t heldBody = std::min<uint64_t>(bodySize, fileSize - body);
            if (identifier == kFormatCode) {
                if (!readFormat(cache, position, bodySize, &walk.format)) return false;
                takeFormat(&walk, riffBytes);
                store();
            } else if (identifier == kDataCode && walk.awaitingData) {
                if (record != nullptr && heldBody < bodySize) record->shortOfHeaders = true;
                walk.duration = walk.byteRate == 0 ? 0 : saturated32(heldBody / walk.byteRate);
                walk.milliseconds = millisecondsOf(heldBody, walk.byteRate);
                walk.awaitingData = false;
                store();
            } else if (identifier == kFactCode) {
                uint8_t fact[kFactReadSize];
                if (rcReadFromCache(cache, position, kFactReadSize, fact) != noErr) return false;
                if (walk.awaitingFact) {
                    const uint32_t sampleCount = littleEndian32(fact + 8);
                    walk.duration = walk.sampleRate == 0 ? 0 : sampleCount / walk.sampleRate;
                    walk.milliseconds = millisecondsOf(sampleCount, walk.sampleRate);
                    walk.awaitingFact = false;
                    walk.decided = true;
                    store();
                }
            } else if ((identifier == kId3Code || identifier == kUpperId3Code) && record != nullptr && !id3Read) {
                miReadId3Chunk(record, cache, body);
                id3Read = true;
            } else if (identifier == kListCode && record != nullptr && bodySize == heldBody &&
                isInfoList(cache, body, bodySize)) {
                readInfoList(cache, body, bodySize, &infoTags, rcRequest(cache).allTags ? record : nullptr);
            }
            return true;
        });
    if (!walk.decided) return false;
    if (record != nullptr) {
        record->durationMs = walk.milliseconds;
        record->bitsPerSample = isUncompressed(walk.format.tag) ? walk.format.bitsPerSample : 0;
        record->extras.codec = amdCodecOfWaveFormatTag(walk.format.tag);
    }
    ttAdoptTags(record, &infoTags, amdTagRiffInfo);
    return true;
}

}  // namespace

bool miGetWAVInfo(
    const NMBStringRef& path, miSoundSummary* summary, audioRecord* record, const amdReadRequest& request) noexcept
{
    miSoundSummary unused;
    miSoundSummary* const filled = summary != nullptr ? summary : &unused;
    miSetSoundSummary(filled, 0, 0, 0);
    return amdReadThroughCache(
        path, request, record, [&](readCache* cache) { return readWave(cache, filled, record); });
}

bool waveGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    miSoundSummary summary;
    const bool read = miGetWAVInfo(path, &summary, record, request);
    // Also after a failure: the caller shows no record whose read failed.
    miCopySoundSummaryToRecord(summary, record);
    return read;
}
