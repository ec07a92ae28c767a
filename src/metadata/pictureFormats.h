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
