#include "metadata/mp4/aacMovie.h"

#include "foundation/byteOrder.h"

#include <algorithm>

namespace {

// Behind a movie that comes first, this much of the rest is taken for other atoms, not sound.
constexpr uint64_t kOtherAtomsAllowance = 4096;
constexpr uint64_t kBytesPerSecondPerKbit = 128;  // 1024 bits to the thousand
constexpr uint64_t kBitRateStep = 8;
constexpr uint32_t kMdat = fourCharCode("mdat");

__extension__ using WideUnsigned = unsigned __int128;

}  // namespace

bool aacReadTimes(readCache* cache, const AtomSpan& header, MovieTimes* times) noexcept
{
    constexpr uint32_t kVersion0Length = 24;  // through the preferred rate
    constexpr uint32_t kVersion1Length = 32;  // through the 64-bit duration
    uint8_t body[kVersion1Length];
    if (!aacReadInSpan(cache, header, 0, 1, body)) return false;
    if (body[0] == 1) {
        if (!aacReadInSpan(cache, header, 0, kVersion1Length, body)) return false;
        times->timeScale = bigEndian32(body + 20);
        times->duration = bigEndian64(body + 24);
    } else {
        if (!aacReadInSpan(cache, header, 0, kVersion0Length, body)) return false;
        times->timeScale = bigEndian32(body + 12);
        times->duration = bigEndian32(body + 16);
    }
    return true;
}

uint32_t aacWholeSeconds(const MovieTimes& times) noexcept
{
    if (times.timeScale == 0) return 0;
    return saturated32(times.duration / times.timeScale);
}

uint64_t aacMilliseconds(const MovieTimes& times) noexcept
{
    constexpr uint64_t kMillisecondsPerSecond = 1000;
    if (times.timeScale == 0) return 0;
    const WideUnsigned milliseconds =
        static_cast<WideUnsigned>(times.duration) * kMillisecondsPerSecond / times.timeScale;
    return static_cast<uint64_t>(std::min<WideUnsigned>(milliseconds, UINT64_MAX));
}

// Exact in wide integers: a 16.16 quotient of time scale and duration loses most of its digits on
// long files.
uint32_t aacBitRateEstimate(uint64_t soundBytes, const MovieTimes& times) noexcept
{
    if (times.duration == 0) return 0;
    const WideUnsigned bytesPerSecond = static_cast<WideUnsigned>(soundBytes) * times.timeScale / times.duration;
    const WideUnsigned largest = UINT32_MAX / kBitRateStep * kBitRateStep;
    WideUnsigned k = bytesPerSecond / kBytesPerSecondPerKbit;
    if (k % kBitRateStep != 0) k = (k / kBitRateStep + 1) * kBitRateStep;
    return static_cast<uint32_t>(std::min(k, largest));
}

uint64_t aacSoundBytes(readCache* cache, const AtomSpan& mvhd, bool* cut) noexcept
{
    const uint64_t fileSize = rcFileSize(cache);
    uint64_t total = 0;
    bool found = false;
    uint64_t position = 0;
    if (cut != nullptr) *cut = false;
    for (uint32_t visited = 0; visited < kMaxAtomsPerSearch && position < fileSize; ++visited) {
        QTAtomHeader header;
        AtomSpan atom;
        if (!aacAtomAt(cache, position, fileSize, &header, &atom)) break;
        if (header.type == kMdat) {
            total += atom.end - atom.start;
            found = true;
            uint64_t size = 0;
            uint32_t headerLength = 0;
            if (cut != nullptr && aacAtomSize(cache, atom.start, header, &size, &headerLength) == noErr &&
                size > atom.end - atom.start)
                *cut = true;
        }
        position = atom.end;
    }
    if (found) return total;
    const uint64_t behindHeader = fileSize - mvhd.start;
    return behindHeader < kOtherAtomsAllowance ? 0 : behindHeader - kOtherAtomsAllowance;
}

bool aacSampleTableBytes(readCache* cache, const AtomSpan& mdia, uint64_t* bytes) noexcept
{
    constexpr uint32_t kFieldsLength = 12;  // version and flags, the one size, the count
    constexpr uint32_t kSizesPerBlock = 1024;
    AtomSpan stsz;
    uint8_t fields[kFieldsLength];
    if (!aacFindPath(cache, mdia, {fourCharCode("minf"), fourCharCode("stbl"), fourCharCode("stsz")}, &stsz) ||
        !aacReadInSpan(cache, stsz, 0, kFieldsLength, fields))
        return false;
    const uint32_t oneSize = bigEndian32(fields + 4);
    const uint32_t count = bigEndian32(fields + 8);
    if (oneSize != 0) {
        *bytes = uint64_t{oneSize} * count;
        return true;
    }
    // A size per sample: the table must be in the file, which bounds the reads.
    if (uint64_t{count} * 4 > stsz.end - stsz.body - kFieldsLength) return false;
    uint64_t total = 0;
    uint8_t block[kSizesPerBlock * 4];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(kSizesPerBlock, count - done);
        if (!aacReadInSpan(cache, stsz, kFieldsLength + uint64_t{done} * 4, n * 4, block)) return false;
        for (uint32_t i = 0; i < n; ++i) total += bigEndian32(block + 4 * i);
        done += n;
    }
    *bytes = total;
    return true;
}
