#include "metadata/riff/miAIFF.h"
#include "foundation/byteOrder.h"

#include "metadata/cachedFileRead.h"
#include "metadata/codecCodes.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr uint32_t kFormCode = fourCharCode("FORM");
constexpr uint32_t kAiffCode = fourCharCode("AIFF");
constexpr uint32_t kAifcCode = fourCharCode("AIFC");
constexpr uint32_t kCommonCode = fourCharCode("COMM");
constexpr uint32_t kId3Code = fourCharCode("ID3 ");
constexpr uint32_t kNameCode = fourCharCode("NAME");
constexpr uint32_t kAuthorCode = fourCharCode("AUTH");
constexpr uint32_t kAnnotationCode = fourCharCode("ANNO");
constexpr uint32_t kCopyrightCode = fourCharCode("(c) ");

constexpr uint32_t kCommonReadSize = 26;            // up to the sample rate
constexpr uint32_t kCompressedCommonReadSize = 30;  // and the compression type

constexpr int kExponentBias = 16383;
constexpr uint32_t kInfiniteExponent = 0x7FFF;

struct compressionFactor {
    uint32_t type;
    uint32_t factor;  // how many times the sample size the stored samples are smaller
};

// Types whose COMM frame count is not known to count samples: their length is estimated.
constexpr compressionFactor kCompressionFactors[] = {
    {fourCharCode("MAC3"), 3},
    {fourCharCode("MAC6"), 6},
    {fourCharCode("cdx4"), 4},
    {fourCharCode("cdx2"), 2},
};

// IMA ADPCM counts packets of 64 samples.
constexpr uint32_t kIma4Code = fourCharCode("ima4");
constexpr uint64_t kIma4SamplesPerPacket = 64;

// Types whose COMM frame count is the count of samples per channel: PCM, whose sample size is
// also that of each stored sample, and the telephony codings.
bool isPcm(uint32_t compressionType) { return amdCodecOfFormatCode(compressionType) == amdCodecPcm; }

bool countsSampleFrames(uint32_t compressionType)
{
    const uint8_t codec = amdCodecOfFormatCode(compressionType);
    return codec == amdCodecPcm || codec == amdCodecULaw || codec == amdCodecALaw;
}

uint32_t factorOf(uint32_t compressionType)
{
    for (const compressionFactor& entry : kCompressionFactors) {
        if (entry.type == compressionType) return entry.factor;
    }
    return 1;
}

uint32_t wholeHertz(double rate)
{
    if (!(rate > 0)) return 0;
    if (rate >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rate);
}

// Milliseconds of `samples` at the COMM chunk's rate, which need not be a whole number of Hz.
uint64_t exactMilliseconds(uint64_t samples, double rate)
{
    constexpr double kMillisecondsPerSecond = 1000.0;
    constexpr double kLargest = 18446744073709549568.0;  // the largest double below 2^64
    if (!(rate > 0)) return 0;
    const double milliseconds = static_cast<double>(samples) * kMillisecondsPerSecond / rate;
    return milliseconds >= kLargest ? UINT64_MAX : static_cast<uint64_t>(milliseconds);
}

struct soundNumbers {
    uint32_t duration = 0;
    uint32_t sampleRate = 0;
    int32_t channels = 0;
    uint64_t milliseconds = 0;   // 0 where the length is an estimate
    uint16_t bitsPerSample = 0;  // PCM types only
    uint8_t codec = amdCodecUnknown;
};

soundNumbers numbersOfCommon(const uint8_t* common, uint32_t formType, uint32_t formSize)
{
    soundNumbers numbers;
    numbers.channels = static_cast<int16_t>(bigEndian16(common + 8));
    const uint32_t sampleFrames = bigEndian32(common + 10);
    const auto sampleSize = static_cast<int16_t>(bigEndian16(common + 14));
    const double rate = ConvertFromIeeeExtended(common + 16);
    numbers.sampleRate = wholeHertz(rate);
    const uint32_t compressionType = formType == kAifcCode ? bigEndian32(common + 26) : fourCharCode("NONE");
    numbers.codec = amdCodecOfFormatCode(compressionType);
    if (isPcm(compressionType) && sampleSize > 0) numbers.bitsPerSample = static_cast<uint16_t>(sampleSize);
    if (numbers.sampleRate == 0) {
        numbers.duration = 0;
    } else if (countsSampleFrames(compressionType)) {
        numbers.duration = sampleFrames / numbers.sampleRate;
        numbers.milliseconds = exactMilliseconds(sampleFrames, rate);
    } else if (compressionType == kIma4Code) {
        numbers.duration = saturated32(sampleFrames * kIma4SamplesPerPacket / numbers.sampleRate);
        numbers.milliseconds = exactMilliseconds(sampleFrames * kIma4SamplesPerPacket, rate);
    } else {
        // An estimate from the FORM size, which counts every chunk and not only the samples.
        const uint64_t factor = factorOf(compressionType);
        const uint64_t sampleBytes = sampleSize > 0 ? (static_cast<uint64_t>(sampleSize) + 7) / 8 : 0;
        const uint64_t channels = numbers.channels > 0 ? static_cast<uint64_t>(numbers.channels) : 0;
        const uint64_t bytesPerSecond = channels * numbers.sampleRate * sampleBytes;
        numbers.duration = bytesPerSecond == 0 ? 0 : saturated32(factor * formSize / bytesPerSecond);
    }
    return numbers;
}

// listed, when given, also receives the text as stored.
void readTextChunk(
    readCache* cache, uint32_t identifier, uint64_t body, uint32_t bodySize, audioRecord* tags, audioRecord* listed)
{
    NMBStringRef text = miReadChunkText(cache, body, bodySize);
    if (text.isNull()) return;
    if (listed != nullptr) ttListTagItem(listed, ttFourCharKey(identifier), text);
    switch (identifier) {
    case kNameCode:
        if (tags->title.isNull()) tags->title = std::move(text);
        break;
    case kAuthorCode:
        if (tags->artist.isNull()) tags->artist = std::move(text);
        break;
    case kCopyrightCode:
        if (tags->copyright.isNull()) tags->copyright = std::move(text);
        break;
    case kAnnotationCode:
        // Several annotations are joined; each is bounded by the chunk text's own cap.
        ttJoinText(&tags->comment, text, kUncappedJoin);
        break;
    default: break;
    }
}

bool isTextChunk(uint32_t identifier)
{
    return identifier == kNameCode || identifier == kAuthorCode || identifier == kAnnotationCode ||
        identifier == kCopyrightCode;
}

bool readAiff(readCache* cache, miSoundSummary* summary, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    miFileHeader file;
    if (!miReadFileHeader(cache, rcBigEndian, &file) || file.container != kFormCode) return false;
    const uint32_t formType = file.formType;
    if (formType != kAiffCode && formType != kAifcCode) return false;
    // An AIFF-C estimate counts what a cut recording holds.
    const auto formSize = static_cast<uint32_t>(file.size);

    bool commonRead = false;
    bool failed = false;
    audioRecord textTags;
    const bool walked = miWalkChunks(
        cache, kFileHeaderSize, rcBigEndian, [&](uint32_t identifier, uint64_t position, uint32_t bodySize) {
            const uint64_t body = position + kChunkHeaderSize;
            if (identifier == kId3Code) {
                miReadId3Chunk(record, cache, body);
            } else if (isTextChunk(identifier) && record != nullptr && bodySize <= fileSize - body) {
                readTextChunk(
                    cache, identifier, body, bodySize, &textTags, rcRequest(cache).allTags ? record : nullptr);
            } else if (identifier == kCommonCode) {
                uint8_t common[kCompressedCommonReadSize] = {};
                const uint32_t readSize = formType == kAifcCode ? kCompressedCommonReadSize : kCommonReadSize;
                if (rcReadFromCache(cache, position, readSize, common) != noErr) {
                    failed = true;
                    return false;
                }
                const soundNumbers numbers = numbersOfCommon(common, formType, formSize);
                miSetSoundSummary(summary, numbers.duration, numbers.sampleRate, numbers.channels);
                if (record != nullptr) {
                    record->durationMs = numbers.milliseconds;
                    record->bitsPerSample = numbers.bitsPerSample;
                    record->extras.codec = numbers.codec;
                }
                commonRead = true;
            }
            return true;
        });
    if (!walked || failed) return false;
    if (commonRead) ttAdoptTags(record, &textTags, amdTagAiffText);
    return commonRead;
}

}  // namespace

bool miGetAIFFInfo(
    const NMBStringRef& path, miSoundSummary* summary, audioRecord* record, const amdReadRequest& request) noexcept
{
    return amdReadThroughCache(
        path, request, record, [&](readCache* cache) { return readAiff(cache, summary, record); });
}

double ConvertFromIeeeExtended(const uint8_t bytes[10]) noexcept
{
    const uint32_t exponent = uint32_t{bytes[0] & 0x7Fu} << 8 | bytes[1];
    const bool negative = (bytes[0] & 0x80) != 0;
    const uint32_t highMantissa = bigEndian32(bytes + 2);
    const uint32_t lowMantissa = bigEndian32(bytes + 6);
    double value = 0;
    if (exponent == 0 && highMantissa == 0 && lowMantissa == 0) {
        value = 0;
    } else if (exponent == kInfiniteExponent) {
        value = std::numeric_limits<double>::infinity();
    } else {
        // The mantissa's top bit stands for 2^0: the high word's lowest bit is 2^-31, the low word's 2^-63.
        const int scale = static_cast<int>(exponent) - kExponentBias;
        value = std::ldexp(static_cast<double>(highMantissa), scale - 31) +
            std::ldexp(static_cast<double>(lowMantissa), scale - 63);
    }
    return negative ? -value : value;
}
