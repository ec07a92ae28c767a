#include "metadata/tags/pictures.h"

#include "foundation/byteOrder.h"
#include "metadata/readCache.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The formats a record holds: each by its signature and the MIME types that tags name it by.
struct PictureFormat {
    uint32_t type;
    std::array<uint8_t, 8> bytes;
    size_t length;
    std::array<std::string_view, 2> mimeTypes;
};

constexpr PictureFormat kPictureFormats[] = {
    {kPictureTypeJPEG, {0xFF, 0xD8, 0xFF}, 3, {"image/jpeg", "image/jpg"}},  // SOI and the next marker
    {kPictureTypePNG, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8, {"image/png"}},
    {kPictureTypeBMP, {'B', 'M'}, 2, {"image/bmp"}},
};

// --- JPEG

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr size_t kStartOfImageLength = 2;
constexpr uint64_t kFrameHeaderLength = 10;  // marker, length, precision, height, width, components
// A JPEG whose frame header needs more reads than this is shown without its pixel size.
constexpr int kMostHeadGrowths = 8;

// Start-of-frame markers carry the size; C4 (DHT), C8 (JPG) and CC (DAC) share their range but
// are tables and extensions.
bool isStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// TEM, RST0 to RST7 and SOI carry no length. EOI has none either, but ends the picture.
bool isStandaloneMarker(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

struct JpegFrameSearch {
    enum Outcome : uint8_t { found, cutShort, none } outcome = none;
    size_t segment = 0;   // found: where the frame header's length field starts
    uint32_t length = 0;  // found: that length, which counts itself
    uint64_t needed = 0;  // cutShort: how many first bytes the walk needs to go on
};

// Walks the segments behind SOI by their lengths up to the first frame header. Entropy-coded
// data, the end of the picture or bytes where a marker belongs end it with none.
JpegFrameSearch findJpegFrameHeader(const uint8_t* bytes, size_t count)
{
    JpegFrameSearch search;
    size_t offset = kStartOfImageLength;
    for (;;) {
        const size_t markerStart = offset;
        search.needed = markerStart + kFrameHeaderLength;
        search.outcome = JpegFrameSearch::cutShort;
        if (offset >= count) return search;
        search.outcome = JpegFrameSearch::none;
        if (bytes[offset] != kMarker) return search;
        // Any number of FF bytes may pad the space before a marker.
        uint8_t marker = kMarker;
        while (marker == kMarker) {
            ++offset;
            if (offset >= count) {
                search.outcome = JpegFrameSearch::cutShort;
                return search;
            }
            marker = bytes[offset];
        }
        ++offset;  // behind the marker
        if (isStandaloneMarker(marker)) continue;
        if (marker == kStartOfScan || marker == kEndOfImage || marker == 0x00) return search;
        if (count - offset < 2) {
            search.outcome = JpegFrameSearch::cutShort;
            return search;
        }
        const uint32_t length = bigEndian16(bytes + offset);
        if (length < 2) return search;
        if (length > count - offset) {
            search.outcome = JpegFrameSearch::cutShort;
            // A frame header is needed whole; behind any other segment, room for the next header.
            search.needed = offset + length + (isStartOfFrame(marker) ? 0 : kFrameHeaderLength);
            return search;
        }
        if (isStartOfFrame(marker)) {
            search.outcome = JpegFrameSearch::found;
            search.segment = offset;
            search.length = length;
            return search;
        }
        offset += length;
    }
}

std::optional<PictureDimensions> nonEmpty(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0) return std::nullopt;
    return PictureDimensions{width, height};
}

std::optional<PictureDimensions> jpegDimensions(std::span<const uint8_t> bytes)
{
    const JpegFrameSearch search = findJpegFrameHeader(bytes.data(), bytes.size());
    if (search.outcome != JpegFrameSearch::found) return std::nullopt;
    // length, sample precision, lines, samples per line, component count
    constexpr uint32_t kFrameHeaderSize = 2 + 1 + 2 + 2 + 1;
    if (search.length < kFrameHeaderSize) return std::nullopt;
    const uint32_t height = bigEndian16(bytes.data() + search.segment + 3);
    const uint32_t width = bigEndian16(bytes.data() + search.segment + 5);
    // A height of 0 is given later by a DNL segment, which is not read here.
    return nonEmpty(width, height);
}

// --- PNG and BMP

// Reads that answer false rather than step outside the bytes.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) { }

    bool has(size_t offset, size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    bool be32(size_t offset, uint32_t* value) const
    {
        if (!has(offset, 4)) return false;
        *value = bigEndian32(bytes_.data() + offset);
        return true;
    }
    bool le16(size_t offset, uint32_t* value) const
    {
        if (!has(offset, 2)) return false;
        *value = littleEndian16(bytes_.data() + offset);
        return true;
    }
    bool le32(size_t offset, uint32_t* value) const
    {
        if (!has(offset, 4)) return false;
        *value = littleEndian32(bytes_.data() + offset);
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
};

std::optional<PictureDimensions> pngDimensions(const ByteReader& in)
{
    constexpr size_t kIHDROffset = 8;
    constexpr uint32_t kIHDRSize = 13;
    constexpr uint32_t kLargestDimension = 0x7FFFFFFF;
    uint32_t length = 0;
    uint32_t type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!in.be32(kIHDROffset, &length) || !in.be32(kIHDROffset + 4, &type)) return std::nullopt;
    if (length != kIHDRSize || type != fourCharCode("IHDR") || !in.has(kIHDROffset + 8, kIHDRSize)) return std::nullopt;
    in.be32(kIHDROffset + 8, &width);
    in.be32(kIHDROffset + 12, &height);
    if (width > kLargestDimension || height > kLargestDimension) return std::nullopt;
    return nonEmpty(width, height);
}

std::optional<PictureDimensions> bmpDimensions(const ByteReader& in)
{
    constexpr size_t kFileHeaderSize = 14;
    constexpr uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER: 16-bit unsigned sizes
    constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER and the longer ones after it
    uint32_t headerSize = 0;
    if (!in.le32(kFileHeaderSize, &headerSize) || !in.has(kFileHeaderSize, headerSize)) return std::nullopt;
    uint32_t width = 0;
    uint32_t height = 0;
    if (headerSize == kCoreHeaderSize) {
        in.le16(kFileHeaderSize + 4, &width);
        in.le16(kFileHeaderSize + 6, &height);
        return nonEmpty(width, height);
    }
    if (headerSize < kInfoHeaderSize) return std::nullopt;
    in.le32(kFileHeaderSize + 4, &width);
    in.le32(kFileHeaderSize + 8, &height);
    constexpr uint32_t kSignBit = 0x80000000;
    if ((width & kSignBit) != 0 || height == kSignBit) return std::nullopt;
    // A negative height stores the rows from the top down.
    if ((height & kSignBit) != 0) height = 0u - height;
    return nonEmpty(width, height);
}

}  // namespace

uint32_t amdPictureTypeOfSignature(const uint8_t* bytes, size_t count) noexcept
{
    if (bytes == nullptr) return 0;
    for (const PictureFormat& format : kPictureFormats) {
        if (count >= format.length && std::memcmp(bytes, format.bytes.data(), format.length) == 0) return format.type;
    }
    return 0;
}

uint32_t amdPictureTypeOfMime(std::string_view mime) noexcept
{
    for (const PictureFormat& format : kPictureFormats) {
        for (const std::string_view name : format.mimeTypes)
            if (!name.empty() && name == mime) return format.type;
    }
    return 0;
}

std::optional<PictureDimensions> pictureDimensionsOfBytes(std::span<const uint8_t> bytes) noexcept
{
    switch (amdPictureTypeOfSignature(bytes.data(), bytes.size())) {
    case kPictureTypeJPEG: return jpegDimensions(bytes);
    case kPictureTypePNG: return pngDimensions(ByteReader(bytes));
    case kPictureTypeBMP: return bmpDimensions(ByteReader(bytes));
    default: return std::nullopt;
    }
}

std::optional<PictureDimensions> pictureDimensions(const Handle& picture) noexcept
{
    if (!picture) return std::nullopt;
    return pictureDimensionsOfBytes(*picture);
}

uint64_t amdPictureHeadLength(const uint8_t* bytes, size_t count, uint64_t pictureSize) noexcept
{
    if (amdPictureTypeOfSignature(bytes, count) != kPictureTypeJPEG) return count;
    const JpegFrameSearch search = findJpegFrameHeader(bytes, count);
    if (search.outcome != JpegFrameSearch::cutShort) return count;
    return std::max<uint64_t>(count, std::min(pictureSize, search.needed));
}

void amdKeepWantedPart(Handle* picture, uint8_t wanted) noexcept
{
    if (wanted != amdPictureHead || !*picture) return;
    const uint64_t size = (*picture)->size();
    uint64_t length = std::min<uint64_t>(size, kPictureHeadBytes);
    for (;;) {
        const uint64_t needed = amdPictureHeadLength((*picture)->data(), static_cast<size_t>(length), size);
        if (needed <= length) break;
        length = std::min<uint64_t>(size, needed + kPictureHeadBytes);
    }
    (*picture)->resize(static_cast<size_t>(length));
}

bool amdStorePicture(audioRecord* record, Handle&& bytes, uint64_t size, uint32_t format) noexcept
{
    if (record == nullptr || !bytes) return false;
    if (format == 0) format = amdPictureTypeOfSignature(bytes->data(), bytes->size());
    if (format == 0) return false;
    DisposeHandle(record->cover.bytes);
    record->cover.bytes = std::move(bytes);
    record->cover.format = format;
    record->cover.size = size;
    return true;
}

bool amdListPicture(audioRecord* record, uint8_t type, NMBStringRef description, std::span<const uint8_t> head,
    uint64_t size, std::string_view mime) noexcept
{
    if (record == nullptr) return false;
    recordPicture picture;
    picture.type = type;
    picture.description = std::move(description);
    picture.format = amdPictureTypeOfSignature(head.data(), head.size());
    if (picture.format == 0) picture.format = amdPictureTypeOfMime(mime);
    picture.size = size;
    if (const std::optional<PictureDimensions> dimensions = pictureDimensionsOfBytes(head)) {
        picture.width = dimensions->width;
        picture.height = dimensions->height;
    }
    return amdAppendCapped(&record->extras.pictures, std::move(picture), kMaxPictures);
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
