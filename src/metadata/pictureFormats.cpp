#include "metadata/pictureFormats.h"

#include <cstring>

namespace {

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8};
constexpr uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47};
constexpr uint8_t kBmpSignature[] = {'B', 'M'};

template <size_t N> bool startsWith(const uint8_t* bytes, size_t count, const uint8_t (&signature)[N])
{
    return count >= N && std::memcmp(bytes, signature, N) == 0;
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
