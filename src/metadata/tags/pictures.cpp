#include "metadata/tags/pictures.h"

#include "foundation/byteOrder.h"
#include "metadata/readCache.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The formats a file's pictures come in: each by its signature (bytes marked in anyByte match
// any value), the MIME types that tags name it by, and whether a record keeps it as its cover.
struct PictureFormat {
    uint32_t type;
    std::array<uint8_t, 12> bytes;
    size_t length;
    uint16_t anyByte;
    std::array<std::string_view, 2> mimeTypes;
    const char* name;
    bool cover;
};

constexpr uint16_t kRiffSizeBytes = 0x00F0;  // bytes 4 to 7: the RIFF chunk's size

constexpr PictureFormat kPictureFormats[] = {
    {kPictureTypeJPEG, {0xFF, 0xD8, 0xFF}, 3, 0, {"image/jpeg", "image/jpg"}, "JPEG", true},  // SOI and a marker
    {kPictureTypePNG, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8, 0, {"image/png"}, "PNG", true},
    {kPictureTypeBMP, {'B', 'M'}, 2, 0, {"image/bmp"}, "BMP", true},
    {kPictureTypeGIF, {'G', 'I', 'F', '8', '9', 'a'}, 6, 0, {"image/gif"}, "GIF", false},
    {kPictureTypeGIF, {'G', 'I', 'F', '8', '7', 'a'}, 6, 0, {}, "GIF", false},
    {kPictureTypeWebP, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 12, kRiffSizeBytes, {"image/webp"}, "WebP",
        false},
};

bool startsWithSignature(const uint8_t* bytes, size_t count, const PictureFormat& format)
{
    if (count < format.length) return false;
    for (size_t i = 0; i < format.length; ++i)
        if ((format.anyByte & (1u << i)) == 0 && bytes[i] != format.bytes[i]) return false;
    return true;
}

const PictureFormat* formatOfSignature(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr) return nullptr;
    for (const PictureFormat& format : kPictureFormats)
        if (startsWithSignature(bytes, count, format)) return &format;
    return nullptr;
}

const PictureFormat* formatOfMime(std::string_view mime)
{
    for (const PictureFormat& format : kPictureFormats) {
        for (const std::string_view name : format.mimeTypes)
            if (!name.empty() && name == mime) return &format;
    }
    return nullptr;
}

// In the order of their codes, 0 to 20.
constexpr const char* kPictureTypeNames[] = {"other", "file icon", "other file icon", "front cover", "back cover",
    "leaflet page", "media", "lead artist", "artist", "conductor", "band", "composer", "lyricist", "recording location",
    "during recording", "during performance", "movie screen capture", "a bright coloured fish", "illustration",
    "band logotype", "publisher logotype"};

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

// --- GIF and WebP

std::optional<PictureDimensions> gifDimensions(const ByteReader& in)
{
    constexpr size_t kLogicalScreenOffset = 6;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!in.le16(kLogicalScreenOffset, &width) || !in.le16(kLogicalScreenOffset + 2, &height)) return std::nullopt;
    return nonEmpty(width, height);
}

// The three bytes of a 24-bit little-endian number.
bool le24(const ByteReader& in, size_t offset, uint32_t* value)
{
    uint32_t low = 0;
    uint32_t high = 0;
    if (!in.le16(offset, &low) || !in.le16(offset + 1, &high)) return false;
    *value = low | ((high & 0xFF00) << 8);
    return true;
}

std::optional<PictureDimensions> webpDimensions(const ByteReader& in)
{
    constexpr size_t kChunk = 12;  // behind "RIFF", its size and "WEBP"
    constexpr size_t kData = kChunk + 8;
    uint32_t id = 0;
    uint32_t chunkSize = 0;
    if (!in.be32(kChunk, &id) || !in.le32(kChunk + 4, &chunkSize)) return std::nullopt;
    uint32_t width = 0;
    uint32_t height = 0;
    if (id == fourCharCode("VP8 ")) {
        // A key frame: its 3-byte tag (bit 0 clear), the start code 9D 01 2A, then 14-bit sizes
        // whose top two bits scale.
        constexpr uint32_t kFrameHeader = 10;
        constexpr uint32_t kSizeBits = 0x3FFF;
        uint32_t tag = 0;
        uint32_t code = 0;
        if (chunkSize < kFrameHeader || !in.le16(kData, &tag) || !in.be32(kData + 3, &code)) return std::nullopt;
        if ((tag & 1) != 0 || (code & 0xFFFFFF00) != 0x9D012A00) return std::nullopt;
        if (!in.le16(kData + 6, &width) || !in.le16(kData + 8, &height)) return std::nullopt;
        return nonEmpty(width & kSizeBits, height & kSizeBits);
    }
    if (id == fourCharCode("VP8L")) {
        // The signature byte 2F, then width - 1 and height - 1 in 14 bits each.
        constexpr uint32_t kHeader = 5;
        constexpr uint32_t kSizeBits = 0x3FFF;
        uint32_t signature = 0;
        uint32_t bits = 0;
        if (chunkSize < kHeader || !in.le16(kData, &signature) || (signature & 0xFF) != 0x2F ||
            !in.le32(kData + 1, &bits))
            return std::nullopt;
        return nonEmpty((bits & kSizeBits) + 1, ((bits >> 14) & kSizeBits) + 1);
    }
    if (id == fourCharCode("VP8X")) {
        // Flags and three reserved bytes, then the canvas's width - 1 and height - 1 in 24 bits.
        constexpr uint32_t kHeader = 10;
        if (chunkSize < kHeader || !le24(in, kData + 4, &width) || !le24(in, kData + 7, &height)) return std::nullopt;
        // The format caps the canvas's area at 2^32 - 1 pixels.
        if (static_cast<uint64_t>(width + 1) * (height + 1) > UINT32_MAX) return std::nullopt;
        return nonEmpty(width + 1, height + 1);
    }
    return std::nullopt;
}

}  // namespace

uint32_t amdPictureTypeOfSignature(const uint8_t* bytes, size_t count) noexcept
{
    const PictureFormat* format = formatOfSignature(bytes, count);
    return format != nullptr && format->cover ? format->type : 0;
}

uint32_t amdPictureTypeOfMime(std::string_view mime) noexcept
{
    const PictureFormat* format = formatOfMime(mime);
    return format != nullptr && format->cover ? format->type : 0;
}

uint32_t amdPictureFormatOfSignature(const uint8_t* bytes, size_t count) noexcept
{
    const PictureFormat* format = formatOfSignature(bytes, count);
    return format != nullptr ? format->type : 0;
}

uint32_t amdPictureFormatOfMime(std::string_view mime) noexcept
{
    const PictureFormat* format = formatOfMime(mime);
    return format != nullptr ? format->type : 0;
}

const char* amdPictureFormatName(uint32_t format) noexcept
{
    for (const PictureFormat& row : kPictureFormats)
        if (format != 0 && row.type == format) return row.name;
    return nullptr;
}

const char* amdPictureTypeName(uint8_t type) noexcept
{
    return type < std::size(kPictureTypeNames) ? kPictureTypeNames[type] : nullptr;
}

std::optional<PictureDimensions> pictureDimensionsOfBytes(std::span<const uint8_t> bytes) noexcept
{
    switch (amdPictureFormatOfSignature(bytes.data(), bytes.size())) {
    case kPictureTypeJPEG: return jpegDimensions(bytes);
    case kPictureTypePNG: return pngDimensions(ByteReader(bytes));
    case kPictureTypeBMP: return bmpDimensions(ByteReader(bytes));
    case kPictureTypeGIF: return gifDimensions(ByteReader(bytes));
    case kPictureTypeWebP: return webpDimensions(ByteReader(bytes));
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
    picture.format = amdPictureFormatOfSignature(head.data(), head.size());
    if (picture.format == 0) picture.format = amdPictureFormatOfMime(mime);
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
