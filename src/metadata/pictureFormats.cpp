#include "metadata/pictureFormats.h"

#include "foundation/byteOrder.h"
#include "metadata/readCache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8};
constexpr uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47};
constexpr uint8_t kBmpSignature[] = {'B', 'M'};

template <size_t N> bool startsWith(const uint8_t* bytes, size_t count, const uint8_t (&signature)[N])
{
    return count >= N && std::memcmp(bytes, signature, N) == 0;
}

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstStandAlone = 0xD0;  // RST0 to RST7, SOI and EOI carry no length
constexpr uint8_t kLastStandAlone = 0xD9;
constexpr uint8_t kTEM = 0x01;
constexpr uint64_t kFrameHeaderLength = 10;  // marker, length, precision, height, width, components
// A JPEG whose frame header needs more reads than this is shown without its pixel size.
constexpr int kMostHeadGrowths = 8;

bool isStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

uint32_t amdPictureTypeOfSignature(const uint8_t* bytes, size_t count) noexcept
{
    if (bytes == nullptr) return 0;
    if (startsWith(bytes, count, kJpegSignature)) return kPictureTypeJPEG;
    if (startsWith(bytes, count, kPngSignature)) return kPictureTypePNG;
    if (startsWith(bytes, count, kBmpSignature)) return kPictureTypeBMP;
    return 0;
}

uint64_t amdPictureHeadLength(const uint8_t* bytes, size_t count, uint64_t pictureSize) noexcept
{
    if (!startsWith(bytes, count, kJpegSignature)) return count;
    uint64_t at = sizeof kJpegSignature;
    for (;;) {
        const uint64_t needed = std::min(pictureSize, at + kFrameHeaderLength);
        if (at + 4 > count) return std::max<uint64_t>(count, needed);
        if (bytes[at] != kMarker) return count;
        const uint8_t marker = bytes[at + 1];
        if (marker == kMarker) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (isStartOfFrame(marker)) return std::max<uint64_t>(count, needed);
        if (marker == kStartOfScan) return count;  // no frame header before the picture data
        if (marker == kTEM || (marker >= kFirstStandAlone && marker <= kLastStandAlone)) {
            at += 2;
            continue;
        }
        at += 2 + uint64_t{bigEndian16(bytes + at + 2)};
    }
}

Handle amdReadPicture(readCache* cache, uint64_t position, uint64_t size, uint8_t wanted) noexcept
{
    if (size > UINT32_MAX || wanted == amdPictureNone) return std::nullopt;
    if (wanted != amdPictureHead) return rcReadBlockFromCache(cache, position, static_cast<uint32_t>(size));
    uint64_t length = std::min<uint64_t>(size, kPictureHeadBytes);
    Handle head = rcReadBlockFromCache(cache, position, static_cast<uint32_t>(length));
    for (int growth = 0; head && growth < kMostHeadGrowths; ++growth) {
        const uint64_t needed = amdPictureHeadLength(head->data(), head->size(), size);
        if (needed <= head->size()) break;
        // A little past what the walk asks for, since the next segment is often short.
        length = std::min<uint64_t>(size, needed + kPictureHeadBytes);
        head = rcReadBlockFromCache(cache, position, static_cast<uint32_t>(length));
    }
    return head;
}
