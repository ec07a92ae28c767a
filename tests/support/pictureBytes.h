#pragma once
// The header bytes of small JPEG, PNG and BMP pictures, field by field, for the display tests.

#include "support/byteBuilders.h"

#include <cstdint>
#include <initializer_list>

namespace pictureBytes {

// A JPEG marker segment: FF, the marker, the length (which counts itself), the body.
inline Bytes jpegSegment(uint8_t marker, const Bytes& body)
{
    return ByteWriter().u8(0xFF).u8(marker).be16(static_cast<uint32_t>(body.size() + 2)).bytes(body);
}

inline Bytes jfifApp0()
{
    return jpegSegment(0xE0,
        ByteWriter()
            .text("JFIF")
            .u8(0)         // terminator
            .be16(0x0101)  // version 1.01
            .u8(0)         // no units
            .be16(1)       // x density
            .be16(1)       // y density
            .u8(0)         // thumbnail width
            .u8(0));       // thumbnail height
}

inline Bytes quantisationTable() { return jpegSegment(0xDB, ByteWriter().u8(0).fill(64, 1)); }

// A start-of-frame segment (C0 baseline, C1 extended, C2 progressive, ...) with three components.
inline Bytes startOfFrame(uint8_t marker, uint32_t width, uint32_t height)
{
    return jpegSegment(marker,
        ByteWriter()
            .u8(8)         // sample precision
            .be16(height)  // lines
            .be16(width)   // samples per line
            .u8(3)         // components
            .bytes({1, 0x22, 0})
            .bytes({2, 0x11, 1})
            .bytes({3, 0x11, 1}));
}

// A Huffman table whose bytes would read as a size of 4660 x 4660 were it taken for a frame header.
inline Bytes huffmanTable() { return jpegSegment(0xC4, ByteWriter().u8(0x00).be16(0x1234).be16(0x1234).fill(12, 0)); }

inline Bytes startOfScan()
{
    return ByteWriter()
        .bytes(jpegSegment(0xDA,
            ByteWriter()
                .u8(3)  // components
                .bytes({1, 0x00})
                .bytes({2, 0x11})
                .bytes({3, 0x11})
                .bytes({0, 63, 0})))
        .bytes({0x12, 0x34, 0xFF, 0x00, 0x56});  // entropy-coded data with a stuffed FF
}

inline Bytes jpegOf(std::initializer_list<Bytes> segments)
{
    ByteWriter jpeg;
    jpeg.be16(0xFFD8);  // SOI
    for (const Bytes& segment : segments) jpeg.bytes(segment);
    jpeg.be16(0xFFD9);  // EOI
    return jpeg;
}

inline Bytes baselineJpeg(uint32_t width, uint32_t height)
{
    return jpegOf({jfifApp0(), quantisationTable(), startOfFrame(0xC0, width, height), huffmanTable(), startOfScan()});
}

inline uint32_t crc32(const Bytes& bytes, size_t from)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// A PNG chunk: length, type, data, CRC over type and data.
inline Bytes pngChunk(std::string_view type, const Bytes& data)
{
    Bytes typeAndData = ByteWriter().text(type).bytes(data);
    return ByteWriter().be32(static_cast<uint32_t>(data.size())).bytes(typeAndData).be32(crc32(typeAndData, 0));
}

inline Bytes pngSignature() { return ByteWriter().bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }

inline Bytes ihdr(uint32_t width, uint32_t height)
{
    return pngChunk("IHDR",
        ByteWriter()
            .be32(width)
            .be32(height)
            .u8(8)    // bit depth
            .u8(2)    // colour type: RGB
            .u8(0)    // compression
            .u8(0)    // filter
            .u8(0));  // interlace
}

inline Bytes png(uint32_t width, uint32_t height)
{
    return concat({pngSignature(), ihdr(width, height), pngChunk("IDAT", ByteWriter().bytes({0x78, 0x9C, 0x03, 0x00})),
        pngChunk("IEND", {})});
}

// BITMAPFILEHEADER, then an info header of the given size (40 for BITMAPINFOHEADER, 124 for
// BITMAPV5HEADER; the fields after the first 40 bytes are zero).
inline Bytes bmpInfo(int32_t width, int32_t height, uint32_t headerSize = 40)
{
    ByteWriter bmp;
    bmp.text("BM")
        .le32(0)                // file size, filled in below
        .le16(0)                // reserved
        .le16(0)                // reserved
        .le32(14 + headerSize)  // offset of the pixels
        .le32(headerSize)
        .le32(static_cast<uint32_t>(width))
        .le32(static_cast<uint32_t>(height))
        .le16(1)     // planes
        .le16(24)    // bits per pixel
        .le32(0)     // BI_RGB
        .le32(0)     // image size, may be 0 for BI_RGB
        .le32(2835)  // pixels per metre, x
        .le32(2835)  // pixels per metre, y
        .le32(0)     // colours used
        .le32(0);    // important colours
    if (headerSize > 40) bmp.fill(headerSize - 40);
    bmp.fill(12, 0x80);  // a few pixels
    Bytes bytes = bmp;
    const auto size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[2 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
}

// BITMAPFILEHEADER and the old BITMAPCOREHEADER with its 16-bit sizes.
inline Bytes bmpCore(uint16_t width, uint16_t height)
{
    return ByteWriter()
        .text("BM")
        .le32(14 + 12 + 12)  // file size
        .le16(0)
        .le16(0)
        .le32(14 + 12)  // offset of the pixels
        .le32(12)       // header size
        .le16(width)
        .le16(height)
        .le16(1)   // planes
        .le16(24)  // bits per pixel
        .fill(12, 0x80);
}

// A GIF header and logical screen descriptor ("87a" or "89a"), a global colour table of two
// entries and the trailer, as ImageMagick writes a one-colour picture.
inline Bytes gif(uint32_t width, uint32_t height, std::string_view version = "89a")
{
    return ByteWriter()
        .text("GIF")
        .text(version)
        .le16(width)
        .le16(height)
        .u8(0xF0)  // global colour table of 2 entries
        .u8(0)     // background colour
        .u8(0)     // aspect ratio
        .bytes({0xFF, 0, 0, 0, 0, 0})
        .u8(0x3B);  // trailer
}

// RIFF, its size, WEBP and one chunk of the given type and data (padded to an even size).
inline Bytes webp(std::string_view chunk, const Bytes& data)
{
    const auto padded = static_cast<uint32_t>(data.size() + data.size() % 2);
    ByteWriter file;
    file.text("RIFF")
        .le32(4 + 8 + padded)
        .text("WEBP")
        .text(chunk)
        .le32(static_cast<uint32_t>(data.size()))
        .bytes(data);
    if (data.size() % 2 != 0) file.u8(0);
    return file;
}

// Lossy: a key frame's tag, the start code and the sizes (the top two bits of each scale),
// then a little of the first partition, as libwebp writes it.
inline Bytes webpLossy(uint32_t width, uint32_t height, uint32_t frameTag = 0x000350)
{
    return webp("VP8 ",
        ByteWriter()
            .le16(frameTag & 0xFFFF)  // key frame (bit 0 clear), version, shown, partition size
            .u8(frameTag >> 16 & 0xFF)
            .bytes({0x9D, 0x01, 0x2A})  // start code
            .le16(width)
            .le16(height)
            .fill(8, 0x91));
}

// Lossless: the signature 2F, then width - 1 and height - 1 in 14 bits each, alpha and version.
inline Bytes webpLossless(uint32_t width, uint32_t height)
{
    return webp(
        "VP8L", ByteWriter().u8(0x2F).le32(((width - 1) & 0x3FFF) | ((height - 1) & 0x3FFF) << 14).fill(10, 0x07));
}

// Extended: flags (alpha), three reserved bytes, canvas width - 1 and height - 1 in 24 bits each.
inline Bytes webpExtended(uint32_t width, uint32_t height)
{
    const uint32_t w = width - 1;
    const uint32_t h = height - 1;
    return webp("VP8X",
        ByteWriter()
            .u8(0x10)  // alpha
            .fill(3)
            .u8(w & 0xFF)
            .le16(w >> 8)
            .u8(h & 0xFF)
            .le16(h >> 8));
}

// The picture followed by zero bytes up to the given block size, as a record's block.
inline Bytes paddedTo(Bytes picture, size_t size)
{
    if (picture.size() < size) picture.resize(size, 0);
    return picture;
}

inline Bytes withByte(Bytes bytes, size_t offset, uint8_t value)
{
    bytes.at(offset) = value;
    return bytes;
}

inline Bytes cutTo(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

}  // namespace pictureBytes
