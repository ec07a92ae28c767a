#pragma once
// The picture formats a record can hold, told by the first bytes of the picture itself.

#include "metadata/audioMetaData.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kPictureTypeJPEG = fourCharCode("JPEG");
inline constexpr uint32_t kPictureTypePNG = fourCharCode("PNGf");
inline constexpr uint32_t kPictureTypeBMP = fourCharCode("BMPf");

// 'JPEG', 'PNGf' or 'BMPf' by the signature the count bytes start with; 0 for any other.
uint32_t amdPictureTypeOfSignature(const uint8_t* bytes, size_t count) noexcept;

struct readCache;

// The first bytes a head keeps: a PNG's IHDR, a BMP's header, and the frame header of most JPEGs.
inline constexpr uint32_t kPictureHeadBytes = 4096;

// How many of a picture's first bytes reach through its pixel size. For a JPEG that is through its
// frame header, found by stepping over the segments before it; where count bytes do not reach the
// next segment, the answer is past count. Never more than pictureSize; count when more would not help.
uint64_t amdPictureHeadLength(const uint8_t* bytes, size_t count, uint64_t pictureSize) noexcept;

// The size bytes of a picture at position, all of them or, for amdPictureHead, its head grown as
// amdPictureHeadLength asks; null when the file does not hold them, and for amdPictureNone.
Handle amdReadPicture(readCache* cache, uint64_t position, uint64_t size, uint8_t wanted) noexcept;
