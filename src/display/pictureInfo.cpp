#include "display/pictureInfo.h"

#include "foundation/byteOrder.h"

#include "metadata/audioMetaData.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::array<uint8_t, 8> kPNGSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Reads that answer false rather than step outside the bytes.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) { }

    size_t size() const { return bytes_.size(); }
    bool has(size_t offset, size_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
    bool u8(size_t offset, uint8_t* value) const
    {
        if (!has(offset, 1)) return false;
        *value = bytes_[offset];
        return true;
    }
    bool be16(size_t offset, uint32_t* value) const
    {
        if (!has(offset, 2)) return false;
        *value = bigEndian16(bytes_.data() + offset);
        return true;
    }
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

std::optional<PictureDimensions> nonEmpty(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0) return std::nullopt;
    return PictureDimensions{width, height};
}

// Start-of-frame markers carry the size; C4 (DHT), C8 (JPG) and CC (DAC) share their range but
// are tables and extensions.
bool isStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, with no length behind them.
bool isStandaloneMarker(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

std::optional<PictureDimensions> jpegDimensions(const ByteReader& in)
{
    size_t offset = 2;  // behind SOI
    for (;;) {
        uint8_t byte = 0;
        if (!in.u8(offset, &byte) || byte != 0xFF) return std::nullopt;
        // Any number of FF bytes may pad the space before a marker.
        uint8_t marker = 0xFF;
        while (marker == 0xFF) {
            offset += 1;
            if (!in.u8(offset, &marker)) return std::nullopt;
        }
        offset += 1;  // behind the marker
        if (isStandaloneMarker(marker)) continue;
        // Entropy-coded data or the end of the picture before any frame header: no size.
        if (marker == 0xDA || marker == 0xD9 || marker == 0x00) return std::nullopt;
        uint32_t length = 0;
        if (!in.be16(offset, &length) || length < 2 || !in.has(offset, length)) return std::nullopt;
        if (isStartOfFrame(marker)) {
            // length, sample precision, lines, samples per line, component count
            constexpr uint32_t kFrameHeaderSize = 2 + 1 + 2 + 2 + 1;
            if (length < kFrameHeaderSize) return std::nullopt;
            uint32_t height = 0;
            uint32_t width = 0;
            in.be16(offset + 3, &height);
            in.be16(offset + 5, &width);
            // A height of 0 is given later by a DNL segment, which is not read here.
            return nonEmpty(width, height);
        }
        offset += length;
    }
}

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

PictureFormat pictureFormatOfBytes(std::span<const uint8_t> bytes) noexcept
{
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureFormat::jpeg;
    if (bytes.size() >= kPNGSignature.size() && std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin()))
        return PictureFormat::png;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureFormat::bmp;
    return PictureFormat::unknown;
}

PictureFormat pictureFormat(const Handle& picture) noexcept
{
    if (!picture) return PictureFormat::unknown;
    return pictureFormatOfBytes(*picture);
}

std::string_view pictureFormatName(PictureFormat format) noexcept
{
    switch (format) {
    case PictureFormat::jpeg: return "JPEG";
    case PictureFormat::png: return "PNG";
    case PictureFormat::bmp: return "BMP";
    case PictureFormat::unknown: break;
    }
    return "";
}

std::optional<PictureDimensions> pictureDimensionsOfBytes(std::span<const uint8_t> bytes) noexcept
{
    const ByteReader in(bytes);
    switch (pictureFormatOfBytes(bytes)) {
    case PictureFormat::jpeg: return jpegDimensions(in);
    case PictureFormat::png: return pngDimensions(in);
    case PictureFormat::bmp: return bmpDimensions(in);
    case PictureFormat::unknown: break;
    }
    return std::nullopt;
}

std::optional<PictureDimensions> pictureDimensions(const Handle& picture) noexcept
{
    if (!picture) return std::nullopt;
    return pictureDimensionsOfBytes(*picture);
}
