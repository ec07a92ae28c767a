#pragma once
// Cover pictures by their own bytes: the formats a record can hold, told by one table of
// signatures, and one walk of each format's header for the pixel size and for how many of a
// picture's first bytes reach through it. No decoding, no image library, and no read ever leaves
// the bytes given.

#include "foundation/carbonStandIns.h"
#include "metadata/audioRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class readCache;

inline constexpr uint32_t kPictureTypeJPEG = fourCharCode("JPEG");
inline constexpr uint32_t kPictureTypePNG = fourCharCode("PNGf");
inline constexpr uint32_t kPictureTypeBMP = fourCharCode("BMPf");
// Listed among a file's pictures, never kept as its cover.
inline constexpr uint32_t kPictureTypeGIF = fourCharCode("GIFf");
inline constexpr uint32_t kPictureTypeWebP = fourCharCode("WEBP");

// The cover's formats, 'JPEG', 'PNGf' or 'BMPf', by the signature the count bytes start with
// (FF D8 FF, the eight bytes of PNG, "BM"); 0 for any other.
uint32_t amdPictureTypeOfSignature(const uint8_t* bytes, size_t count) noexcept;

// The cover format of a MIME type, byte for byte as tags write it ("image/jpeg", "image/jpg",
// "image/png", "image/bmp"); 0 for any other.
uint32_t amdPictureTypeOfMime(std::string_view mime) noexcept;

// As the two above, with GIF ("GIF87a", "GIF89a"; "image/gif") and WebP ("RIFF", a size,
// "WEBP"; "image/webp") besides: every format a file's list of pictures names.
uint32_t amdPictureFormatOfSignature(const uint8_t* bytes, size_t count) noexcept;
uint32_t amdPictureFormatOfMime(std::string_view mime) noexcept;

// "JPEG", "PNG", "GIF", "WebP" or "BMP"; null for 0 and any other code.
const char* amdPictureFormatName(uint32_t format) noexcept;

// The ID3v2 and FLAC name of a picture type: "other", "front cover", "back cover" …; null past
// the 21 that both define.
const char* amdPictureTypeName(uint8_t type) noexcept;

struct PictureDimensions {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PictureDimensions&, const PictureDimensions&) = default;
};

// JPEG: the first start-of-frame segment, found by walking the segments by their lengths.
// PNG: the IHDR chunk. BMP: BITMAPINFOHEADER (or a later, longer one) or BITMAPCOREHEADER; a
// negative height (rows from the top) gives its absolute value. GIF: the logical screen. WebP:
// the first chunk, VP8 (the key frame's header), VP8L or VP8X (the canvas). A width or height of
// 0 gives nothing, since no picture can be made of it; so do bytes of any other kind or cut short.
std::optional<PictureDimensions> pictureDimensionsOfBytes(std::span<const uint8_t> bytes) noexcept;
std::optional<PictureDimensions> pictureDimensions(const Handle& picture) noexcept;

// The first bytes a head keeps: a PNG's IHDR, a BMP's header, and the frame header of most JPEGs.
inline constexpr uint32_t kPictureHeadBytes = 4096;

// How many of a picture's first bytes reach through its pixel size: for a JPEG through its frame
// header, by the walk that pictureDimensionsOfBytes takes; where count bytes do not reach far
// enough, the answer is past count. Never more than pictureSize; count when more would not help.
uint64_t amdPictureHeadLength(const uint8_t* bytes, size_t count, uint64_t pictureSize) noexcept;

// Which picture the record keeps of several, in every format: the first front cover, else the
// first picture.
inline constexpr uint8_t kPictureTypeFrontCover = 3;  // ID3v2 and FLAC picture types alike
struct amdPictureChoice {
    bool stored = false;
    bool front = false;
};
constexpr bool amdPictureIsWanted(const amdPictureChoice& choice, uint32_t pictureType) noexcept
{
    return !choice.stored || (!choice.front && pictureType == kPictureTypeFrontCover);
}
constexpr void amdPictureKept(amdPictureChoice* choice, uint32_t pictureType) noexcept
{
    choice->stored = true;
    choice->front = pictureType == kPictureTypeFrontCover;
}

// The picture's bytes (or their head) become the record's cover, replacing any earlier one; size
// is the picture's size in the file. The format is told by the bytes' signature unless given;
// bytes of no format the record can hold leave the record as it was, and the answer is false.
bool amdStorePicture(audioRecord* record, Handle&& bytes, uint64_t size, uint32_t format = 0) noexcept;

// Adds one picture to the record's list of every picture: its format by the head's signature,
// else by the MIME type; its pixel size from the head, when the head reaches through it. The
// head may be the whole picture, a part of it, or empty when none was read. False when the list
// is full or memory runs out.
bool amdListPicture(audioRecord* record, uint8_t type, NMBStringRef description, std::span<const uint8_t> head,
    uint64_t size, std::string_view mime = {}) noexcept;

// A picture held whole in memory cut to the head that amdPictureHead asks for, as amdReadPicture
// cuts it from a file; any other wish leaves it whole.
void amdKeepWantedPart(Handle* picture, uint8_t wanted) noexcept;

// The size bytes of a picture at position, all of them or, for amdPictureHead, its head grown as
// amdPictureHeadLength asks; null when the file does not hold them, and for amdPictureNone.
Handle amdReadPicture(readCache* cache, uint64_t position, uint64_t size, uint8_t wanted) noexcept;
