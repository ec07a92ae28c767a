#pragma once
// The pixel size and kind of a cover picture, from its header bytes alone: no decoding and no
// image library. Bytes of any other kind, or a header cut short, give nothing, and no read ever
// leaves the block.

#include "foundation/carbonStandIns.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class PictureFormat { unknown, jpeg, png, bmp };

struct PictureDimensions {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PictureDimensions&, const PictureDimensions&) = default;
};

// By the signature: FF D8 FF, the eight bytes of PNG, or "BM".
PictureFormat pictureFormatOfBytes(std::span<const uint8_t> bytes) noexcept;
PictureFormat pictureFormat(const Handle& picture) noexcept;
// "JPEG", "PNG", "BMP", or "" for unknown.
std::string_view pictureFormatName(PictureFormat format) noexcept;

// JPEG: the first start-of-frame segment, found by walking the segments by their lengths.
// PNG: the IHDR chunk. BMP: BITMAPINFOHEADER (or a later, longer one) or BITMAPCOREHEADER; a
// negative height (rows from the top) gives its absolute value. A width or height of 0 gives
// nothing, since no picture can be made of it.
std::optional<PictureDimensions> pictureDimensionsOfBytes(std::span<const uint8_t> bytes) noexcept;
std::optional<PictureDimensions> pictureDimensions(const Handle& picture) noexcept;
