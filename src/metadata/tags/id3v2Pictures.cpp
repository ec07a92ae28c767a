// ID3v2 picture frames: the picture in an "APIC" or "PIC" frame becomes the record's picture
// block and format code.

#include "metadata/tags/id3v2.h"
#include "metadata/tags/id3v2Texts.h"
#include "metadata/tags/pictures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr int16_t kPictureStored = 0;
constexpr int16_t kRegionTooSmall = -1;
constexpr int16_t kNoPicture = -2;

// Smaller regions cannot hold a picture worth showing, whatever they claim.
constexpr uint32_t kSmallestPictureRegion = 100;

constexpr uint32_t kTypeJPEG = kPictureTypeJPEG;
constexpr uint32_t kTypePNG = kPictureTypePNG;

// A "PIC" format at the start of the region, and where the picture starts behind it when the
// description is empty. The terminating zero is part of the prefix.
struct PicturePrefix {
    std::string_view bytes;
    uint32_t type;
    uint32_t pictureStart;
};

using namespace std::string_view_literals;

// A "PIC" frame of format JPG with picture type 0 and an empty description.
constexpr PicturePrefix kPICPrefix{"JPG\0"sv, kTypeJPEG, 5};
// Behind a MIME type's terminator: the picture type and an empty description's terminator.
constexpr uint32_t kMimeToPicture = 3;
// Longer than any MIME type a record's formats are named by.
constexpr uint32_t kLongestMime = 15;

// Four bytes met by the search, and the picture start relative to where they were met.
struct PictureSignature {
    std::array<uint8_t, 4> bytes;
    uint32_t type;
    uint32_t pictureOffset;
};

constexpr std::array<PictureSignature, 4> kSearchSignatures{{
    {{0x4A, 0x50, 0x47, 0x00}, kTypeJPEG, 2},
    {{0x00, 0x00, 0xFF, 0xFE}, kTypeJPEG, 2},
    {{0x00, 0x00, 0xFF, 0xD8}, kTypeJPEG, 2},
    {{0x89, 0x50, 0x4E, 0x47}, kTypePNG, 0},
}};

bool regionBeginsWith(const uint8_t* region, uint32_t count, std::string_view prefix)
{
    return prefix.size() <= count && std::memcmp(region, prefix.data(), prefix.size()) == 0;
}

bool bytesAt(const uint8_t* region, uint32_t count, uint32_t at, std::initializer_list<uint8_t> expected)
{
    if (at > count || count - at < expected.size()) return false;
    return std::memcmp(region + at, expected.begin(), expected.size()) == 0;
}

// The picture start and format by the prefix table, else by the signature search; false when
// neither finds a start.
bool findPictureStartByTheTables(const uint8_t* region, uint32_t count, uint32_t* format, uint32_t* start)
{
    std::optional<PicturePrefix> matched;
    if (const void* zero = std::memchr(region, 0, std::min(count, kLongestMime + 1)); zero != nullptr) {
        const auto mimeLength = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - region);
        const uint32_t type = amdPictureTypeOfMime(std::string_view(reinterpret_cast<const char*>(region), mimeLength));
        if (type != 0) matched = PicturePrefix{{}, type, mimeLength + kMimeToPicture};
    }
    if (!matched && regionBeginsWith(region, count, kPICPrefix.bytes)) matched = kPICPrefix;
    if (matched) {
        *format = matched->type;
        *start = matched->pictureStart;
        if (bytesAt(region, count, *start, {0x00, 0x00, 0xFF, 0xFE})) *format = kTypeJPEG;
        if (bytesAt(region, count, *start, {0x89, 0x50, 0x4E, 0x47})) *format = kTypePNG;
        return true;
    }
    for (uint32_t p = 0; count >= 4 && p <= count - 4; ++p) {
        for (const PictureSignature& signature : kSearchSignatures) {
            if (std::memcmp(region + p, signature.bytes.data(), signature.bytes.size()) == 0) {
                *format = signature.type;
                *start = p + signature.pictureOffset;
                return true;
            }
        }
    }
    return false;
}

// The block's bytes from start on become the record's picture, replacing any earlier one. The
// block is cut in place, so a picture costs one allocation of its region.
int16_t storePicture(audioRecord* record, Handle&& block, size_t start, uint32_t format)
{
    block->erase(block->begin(), block->begin() + static_cast<std::ptrdiff_t>(start));
    const uint64_t size = block->size();
    amdStorePicture(record, std::move(block), size, format);
    return kPictureStored;
}

// Where the description behind `from` ends in the frame's text encoding: the index after its
// terminator, or 0 when there is none (or the encoding is unknown).
size_t skipDescription(const std::vector<uint8_t>& content, size_t from, uint8_t encoding)
{
    if (encoding == 0 || encoding == 3) {
        for (size_t i = from; i < content.size(); ++i) {
            if (content[i] == 0) return i + 1;
        }
        return 0;
    }
    if (encoding == 1 || encoding == 2) {
        for (size_t i = from; i + 1 < content.size(); i += 2) {
            if (content[i] == 0 && content[i + 1] == 0) return i + 2;
        }
    }
    return 0;
}

// The picture's format by its own first bytes, or 0 when they are no known signature.
uint32_t signatureTypeAt(const std::vector<uint8_t>& content, size_t at)
{
    if (at >= content.size()) return 0;
    return amdPictureTypeOfSignature(content.data() + at, content.size() - at);
}

// The picture start behind the fields of the frame's content (encoding byte at 0), or 0
// when a field has no end or no signature stands there.
size_t walkPictureFields(const std::vector<uint8_t>& content, bool threeCharacterFormat, uint32_t* type)
{
    const uint8_t encoding = content[0];
    size_t at = 1;
    if (threeCharacterFormat) {
        at += 3;
    } else {
        const void* zero = std::memchr(content.data() + at, 0, content.size() - at);
        if (zero == nullptr) return 0;
        at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - content.data()) + 1;
    }
    at += 1;  // the picture type
    if (at >= content.size()) return 0;
    at = skipDescription(content, at, encoding);
    if (at == 0) return 0;
    *type = signatureTypeAt(content, at);
    return *type != 0 ? at : 0;
}

}  // namespace

uint8_t id3v2PictureTypeOfContent(const uint8_t* content, size_t size, bool threeCharacterFormat) noexcept
{
    if (content == nullptr || size < 2) return 0;
    size_t at = 1;
    if (threeCharacterFormat) {
        at += 3;
    } else {
        const void* zero = std::memchr(content + at, 0, size - at);
        if (zero == nullptr) return 0;
        at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - content) + 1;
    }
    return at < size ? content[at] : 0;
}

int16_t id3v2ReadPictureContent(audioRecord* record, Handle&& content, bool threeCharacterFormat) noexcept
{
    if (!content || content->empty() || content->size() - 1 < kSmallestPictureRegion) return kRegionTooSmall;
    if (content->size() > UINT32_MAX) return kNoPicture;
    const auto size = static_cast<uint32_t>(content->size());
    uint32_t walkedType = 0;
    const size_t walkedStart = walkPictureFields(*content, threeCharacterFormat, &walkedType);
    if (walkedStart != 0) return storePicture(record, std::move(content), walkedStart, walkedType);
    uint32_t start = 0;
    uint32_t format = 0;
    if (!findPictureStartByTheTables(content->data() + 1, size - 1, &format, &start)) return kNoPicture;
    return storePicture(record, std::move(content), size_t{start} + 1, format);
}

bool id3v2ListPicture(
    audioRecord* record, const uint8_t* content, size_t size, uint64_t frameSize, bool threeCharacterFormat) noexcept
{
    // ID3v2.2's three-character formats as the MIME types they stand for.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFormats{{{"JPG", "image/jpeg"},
        {"PNG", "image/png"}, {"GIF", "image/gif"}, {"BMP", "image/bmp"}, {"WEB", "image/webp"}}};
    if (content == nullptr || size < 2) return false;  // no fields, no picture
    const uint8_t encoding = content[0];
    size_t at = 1;
    std::string_view mime;
    if (threeCharacterFormat) {
        const std::string_view format(reinterpret_cast<const char*>(content + 1), std::min<size_t>(3, size - 1));
        for (const auto& [code, type] : kFormats) {
            if (code == format) mime = type;
        }
        at += 3;
    } else {
        const void* zero = std::memchr(content + at, 0, size - at);
        if (zero == nullptr) return amdListPicture(record, 0, {}, {}, frameSize);
        const auto end = static_cast<size_t>(static_cast<const uint8_t*>(zero) - content);
        mime = std::string_view(reinterpret_cast<const char*>(content + at), end - at);
        at = end + 1;
    }
    if (at >= size) return amdListPicture(record, 0, {}, {}, frameSize, mime);
    const uint8_t type = content[at++];
    size_t next = 0;
    bool terminated = false;
    NMBStringRef description = id3DecodeValue(content + at, size - at, encoding, &next, &terminated);
    if (!terminated) return amdListPicture(record, type, {}, {}, frameSize, mime);
    at += next;
    return amdListPicture(record, type, std::move(description), std::span<const uint8_t>(content + at, size - at),
        frameSize - std::min<uint64_t>(frameSize, at), mime);
}
