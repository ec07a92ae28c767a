/*
 * Walks the chunks of a RIFF/WAVE file to find its duration in whole seconds, its sample rate and
 * its channel count. miGetWAVInfo zeroes the summary, opens the file behind a cache and lets
 * readWave do the walk; waveGetFileInfo runs the same path and copies the result to a record.
 * Uncompressed sound is settled by the "fmt " chunk alone, other formats need a "fact" chunk after
 * it. Summary fields are kept in big-endian byte order, so they have to be read through the
 * miSummary functions.
 */
#include "metadata/miWAVE.h"
#include "metadata/byteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr uint32_t kRiffCode = fourCharCode("RIFF");
constexpr uint32_t kWaveCode = fourCharCode("WAVE");
constexpr uint32_t kFormatCode = fourCharCode("fmt ");
constexpr uint32_t kFactCode = fourCharCode("fact");

constexpr uint64_t kFileHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint64_t kRiffSizeCovers = 8;       // the RIFF size counts the bytes behind its own field
constexpr uint32_t kFormatReadSize = 24;      // the header and the first 16 body bytes
// Counted from the chunk start: 8 header bytes plus 24 body bytes. The 16-byte GUID then ends at
// body byte 40.
constexpr uint32_t kSubFormatOffset = 32;     // the sub-format GUID of an extensible "fmt " chunk
constexpr uint32_t kExtensibleBodySize = 40;  // a body that holds the whole GUID
constexpr uint32_t kFactReadSize = 12;

constexpr uint16_t kFormatPCM = 1;
constexpr uint16_t kFormatIEEEFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

constexpr uint8_t kChannelModeStereo = 0;
constexpr uint8_t kChannelModeMono = 3;

// A value beyond 32 bits becomes the largest one instead of wrapping to a small number.
uint32_t saturated32(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// A failed read, such as one past the end, counts as no identifier.
bool holdsChunkIdentifier(readCache* cache, uint64_t position)
{
    uint8_t identifier[4];
    if (rcReadFromCache(cache, position, sizeof identifier, identifier) != noErr) return false;
    return std::all_of(std::begin(identifier), std::end(identifier), [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

struct waveFormat {
    uint16_t tag = 0;  // an extensible chunk's sub-format in place of 0xFFFE
    uint16_t channels = 0;
    uint32_t byteRate = 0;
    uint16_t bitsPerSample = 0;
};

// Offsets into the buffer include the 8-byte header, so the tag at 8 is the first body field.
// False means a failed read or an extensible body too short for its GUID.
bool readFormat(readCache* cache, uint64_t chunkStart, uint32_t bodySize, waveFormat* format)
{
    uint8_t bytes[kFormatReadSize];
    if (rcReadFromCache(cache, chunkStart, kFormatReadSize, bytes) != noErr) return false;
    format->tag = littleEndian16(bytes + 8);
    format->channels = littleEndian16(bytes + 10);
    format->byteRate = littleEndian32(bytes + 16);
    format->bitsPerSample = littleEndian16(bytes + 22);
    if (format->tag != kFormatExtensible) return true;
    // The GUID's first two bytes are the format tag it stands for.
    if (bodySize < kExtensibleBodySize) return false;
    uint8_t subFormat[2];
    if (rcReadFromCache(cache, chunkStart + kSubFormatOffset, sizeof subFormat, subFormat) != noErr) return false;
    format->tag = littleEndian16(subFormat);
    return true;
}

// Sample data that is stored as it plays: its length follows from the byte rate alone.
bool isUncompressed(uint16_t tag) { return tag == kFormatPCM || tag == kFormatIEEEFloat; }

// Zero stands for a width that is not handled; the caller must test for it before dividing.
uint32_t bytesPerSample(uint16_t bitsPerSample)
{
    switch (bitsPerSample) {
    case 32: return 4;
    case 24: return 3;
    case 16: return 2;
    case 8: return 1;
    default: return 0;
    }
}

// True once duration, rate and channels are settled. On false the summary may still hold the rate
// and channels of a "fmt " chunk that was read. The RIFF size is capped by a subtraction that
// relies on the file holding the 12 header bytes read first.
bool readWave(readCache* cache, miSoundSummary* summary)
{
    const uint64_t fileSize = cache->fileSize;
    uint32_t riff = 0;
    uint32_t riffSize = 0;
    uint32_t form = 0;
    if (rcReadUInt32FromCache(cache, 0, rcBigEndian, &riff) != noErr || riff != kRiffCode) return false;
    if (rcReadUInt32FromCache(cache, 4, rcLittleEndian, &riffSize) != noErr) return false;
    if (rcReadUInt32FromCache(cache, 8, rcBigEndian, &form) != noErr || form != kWaveCode) return false;
    // A cut recording claims more than it holds: its length is what it holds.
    const uint64_t riffBytes = std::min<uint64_t>(riffSize, fileSize - kRiffSizeCovers);

    uint32_t duration = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    // Writes the current values of all three locals, so it is called again after each change that
    // must reach the summary.
    const auto store = [&] { miSetSoundSummary(summary, duration, sampleRate, static_cast<int32_t>(channels)); };

    waveFormat format;  // of the last "fmt " chunk
    bool awaitingFact = false;
    uint64_t position = kFileHeaderSize;
    // The first test keeps the unsigned subtraction from wrapping. A header with no byte behind it
    // is not visited.
    while (position < fileSize && fileSize - position > kChunkHeaderSize) {
        uint8_t header[kChunkHeaderSize];
        if (rcReadFromCache(cache, position, kChunkHeaderSize, header) != noErr) return false;
        const uint32_t identifier = bigEndian32(header);
        const uint32_t bodySize = littleEndian32(header + 4);

        if (identifier == kFormatCode) {
            if (!readFormat(cache, position, bodySize, &format)) return false;
            const uint32_t sampleBytes = bytesPerSample(format.bitsPerSample);
            // With 16-bit stereo at 176400 bytes a second, 176400 / 2 / 2 gives 44100. For an
            // unhandled width the rate stays as it was.
            if (sampleBytes != 0)
                sampleRate = format.channels == 0 ? 0 : format.byteRate / sampleBytes / format.channels;
            channels = format.channels;
            // Stored before the duration is known, so rate and channels survive if the walk fails
            // later.
            store();
            if (isUncompressed(format.tag)) {
                // The whole RIFF size is divided, headers included: 1764036 / 176400 gives 10
                // seconds, the fraction dropped.
                duration = format.byteRate == 0 ? 0 : saturated32(riffBytes / format.byteRate);
                store();
                return true;
            }
            // The byte rate alone does not settle a duration here, so the walk goes on to a "fact"
            // chunk.
            awaitingFact = true;
        } else if (identifier == kFactCode) {
            uint8_t fact[kFactReadSize];
            if (rcReadFromCache(cache, position, kFactReadSize, fact) != noErr) return false;
            // A "fact" chunk ahead of the "fmt " chunk is passed over, as there is no rate yet to
            // divide by.
            if (awaitingFact) {
                // Widened to 64 bits so that neither product overflows. For 8-bit mono at 8000
                // bytes a second the rate is 8000 * 8 / 8 = 8000, and 80000 samples last 10
                // seconds. Zero bits or channels give a rate and a duration of 0.
                const uint64_t bitsPerFrame = uint64_t{format.bitsPerSample} * format.channels;
                sampleRate = bitsPerFrame == 0 ? 0 : saturated32(uint64_t{format.byteRate} * 8 / bitsPerFrame);
                const uint32_t sampleCount = littleEndian32(fact + 8);
                duration = sampleRate == 0 ? 0 : sampleCount / sampleRate;
                store();
                return true;
            }
        }
        // A body that runs past the end of the file ends the walk; nothing of its size is read.
        if (bodySize > fileSize - position - kChunkHeaderSize) return false;
        // Each step moves at least the 8 header bytes forward, so empty chunks cannot stall the
        // loop.
        position = miNextChunkStart(cache, position, bodySize);
    }
    return false;
}

}  // namespace

void miSetSoundSummary(miSoundSummary* summary, uint32_t duration, uint32_t sampleRate, int32_t channelCount) noexcept
{
    if (summary == nullptr) return;
    summary->duration = toStoredBigEndian(duration);
    summary->sampleRate = toStoredBigEndian(sampleRate);
    summary->channelCount = static_cast<int32_t>(toStoredBigEndian(static_cast<uint32_t>(channelCount)));
}

uint32_t miSummaryDuration(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.duration); }

uint32_t miSummarySampleRate(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.sampleRate); }

int32_t miSummaryChannelCount(const miSoundSummary& summary) noexcept
{
    return static_cast<int32_t>(fromStoredBigEndian(static_cast<uint32_t>(summary.channelCount)));
}

void miCopySoundSummaryToRecord(const miSoundSummary& summary, audioTags* record) noexcept
{
    if (record == nullptr) return;
    record->mp3SongLen = miSummaryDuration(summary);
    record->mp3SamplingRate = miSummarySampleRate(summary);
    switch (miSummaryChannelCount(summary)) {
    case 1: record->mp3ChannelMode = kChannelModeMono; break;
    case 2: record->mp3ChannelMode = kChannelModeStereo; break;
    default: record->mp3ChannelMode = kChannelModeUnknown; break;
    }
}

// Odd bodies are normally followed by a pad byte: a 5-byte body in a chunk at 12 puts the next
// chunk at 26. It is taken to start at 25 only if an identifier is found there and none at 26.
uint64_t miNextChunkStart(readCache* cache, uint64_t chunkStart, uint32_t bodySize) noexcept
{
    const uint64_t unpadded = chunkStart + kChunkHeaderSize + bodySize;
    if (bodySize % 2 == 0) return unpadded;
    const uint64_t padded = unpadded + 1;
    if (!holdsChunkIdentifier(cache, padded) && holdsChunkIdentifier(cache, unpadded)) return unpadded;
    return padded;
}

bool miGetWAVInfo(const NMBStringRef& path, miSoundSummary* summary) noexcept
{
    miSoundSummary unused;
    miSoundSummary* const filled = summary != nullptr ? summary : &unused;
    // Zeroed before anything can fail, so a file that does not open leaves zeros and not old
    // values.
    miSetSoundSummary(filled, 0, 0, 0);
    const FSIORefNum fork = feOpenExistingDataFile(path, 0);
    if (fork == 0) return false;
    readCache cache;
    const bool read = rcOpenCache(&cache, fork, rcReaderCapacity()) == noErr && readWave(&cache, filled);
    // Runs whether or not the cache opened or the walk succeeded, so the fork is given up on each
    // path from here.
    rcCloseCacheAndFile(&cache);
    return read;
}

bool waveGetFileInfo(const NMBStringRef& path, audioTags* record) noexcept
{
    miSoundSummary summary;
    const bool read = miGetWAVInfo(path, &summary);
    // Also after a failure: the caller shows no record whose read failed.
    miCopySoundSummaryToRecord(summary, record);
    return read;
}
