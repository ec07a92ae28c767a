#pragma once
// FLAC metadata blocks as FLAC files and Ogg FLAC streams carry them: the block header,
// STREAMINFO, the picture block, and the rule that turns a sample count into the record's length
// and bit rate, which every Ogg codec follows too.

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"
#include "metadata/xiph/vorbisComments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

inline constexpr size_t kFlacStreamInfoLength = 34;
inline constexpr size_t kFlacBlockHeaderLength = 4;
inline constexpr uint32_t kFlacPictureFrontCover = 3;

enum : uint8_t {
    kFlacBlockStreamInfo = 0,
    kFlacBlockVorbisComment = 4,
    kFlacBlockCueSheet = 5,
    kFlacBlockPicture = 6,
    kFlacBlockInvalid = 127,
};

struct flacStreamInfo {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint64_t totalSamples = 0;  // 0 when the encoder did not know it
};

flacStreamInfo flacParseStreamInfo(const uint8_t (&bytes)[kFlacStreamInfoLength]) noexcept;

// Length and bit rate of samples at rate into the record: the exact milliseconds, the whole
// seconds, and the kbit/s that streamBytes make over that time. Unknown lengths leave all three 0.
void flacStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept;

struct flacBlockHeader {
    bool last = false;
    uint8_t type = 0;
    uint32_t length = 0;
};

// The header of kFlacBlockHeaderLength bytes: the last-block flag, the type and the body's length.
flacBlockHeader flacBlockHeaderOf(const uint8_t* bytes) noexcept;

// A metadata block, its 4-byte header first, held in memory: its comments or picture into the
// record. Ogg FLAC hands its header packets over this way.
void flacReadBlockInMemory(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;

// Where a FLAC picture block's picture lies in the block, behind its type, MIME type,
// description and image fields.
struct flacPictureLayout {
    uint32_t type = 0;
    uint64_t mimeOffset = 0;
    uint32_t mimeLength = 0;
    uint64_t descriptionOffset = 0;
    uint32_t descriptionLength = 0;
    uint32_t width = 0;  // as the writer filled the fields in
    uint32_t height = 0;
    uint64_t dataOffset = 0;
    uint32_t dataLength = 0;
};

// A MIME type longer than this names no format; a longer description is cut here.
inline constexpr uint32_t kMaxFlacPictureMime = 256;
inline constexpr uint32_t kMaxFlacPictureDescription = 1 << 16;

// The layout of a picture block of blockLength bytes, whose bytes read(offset, count, out) gives;
// false when a field claims more than the block holds or a read fails.
template <class Read> bool flacReadPictureLayout(uint64_t blockLength, Read read, flacPictureLayout* layout) noexcept
{
    constexpr uint64_t kImageFields = 16;  // width, height, colour depth, palette size
    uint8_t field[kImageFields + 4];
    if (blockLength < 8 || !read(0, 8, field)) return false;
    layout->type = bigEndian32(field);
    uint64_t at = 8;
    const uint64_t mimeLength = bigEndian32(field + 4);
    if (mimeLength > blockLength - at || blockLength - at - mimeLength < 4) return false;
    layout->mimeOffset = at;
    layout->mimeLength = static_cast<uint32_t>(mimeLength);
    at += mimeLength;
    if (!read(at, 4, field)) return false;
    const uint64_t descriptionLength = bigEndian32(field);
    at += 4;
    if (descriptionLength > blockLength - at || blockLength - at - descriptionLength < kImageFields + 4) return false;
    layout->descriptionOffset = at;
    layout->descriptionLength = static_cast<uint32_t>(descriptionLength);
    at += descriptionLength;
    if (!read(at, kImageFields + 4, field)) return false;
    layout->width = bigEndian32(field);
    layout->height = bigEndian32(field + 4);
    const uint64_t dataLength = bigEndian32(field + kImageFields);
    at += kImageFields + 4;
    if (dataLength > blockLength - at) return false;
    layout->dataOffset = at;
    layout->dataLength = static_cast<uint32_t>(dataLength);
    return true;
}

// A CUESHEET block's tracks: where each starts, in samples (at its INDEX 01, else at its first
// index point), and where the lead-out track puts the end of the last, when the block has one.
struct flacCueSheet {
    std::vector<uint64_t> trackStarts;
    uint64_t leadOut = 0;
    bool hasLeadOut = false;
};

// The CUESHEET block body held in count bytes; false when its counts run past the bytes (its track
// count is one byte, so at most 255 tracks). Tracks that start before the one ahead of them are
// left out.
bool flacParseCueSheet(const uint8_t* body, size_t count, flacCueSheet* sheet) noexcept;

// The sheet's tracks as the record's chapters, at the stream's rate: each ends where the next
// starts, the last at the lead-out. They replace chapters from an embedded CUESHEET comment (whose
// titles they keep, track for track, when both count as many) but not CHAPTERnnn ones.
void flacStoreCueSheet(
    const flacCueSheet& sheet, uint32_t rate, const vorbisPictureChoice& comments, audioRecord* record) noexcept;

// The MIME type and description of a picture block, as read(offset, count, out) gives its bytes.
struct flacPictureTexts {
    std::string mime;  // empty when longer than kMaxFlacPictureMime
    NMBStringRef description;
};

template <class Read> bool flacReadPictureTexts(const flacPictureLayout& layout, Read read, flacPictureTexts* texts)
{
    try {
        if (layout.mimeLength <= kMaxFlacPictureMime) {
            texts->mime.resize(layout.mimeLength);
            if (!read(layout.mimeOffset, layout.mimeLength, reinterpret_cast<uint8_t*>(texts->mime.data())))
                return false;
        }
        std::string description(std::min(layout.descriptionLength, kMaxFlacPictureDescription), '\0');
        if (!read(layout.descriptionOffset, static_cast<uint32_t>(description.size()),
                reinterpret_cast<uint8_t*>(description.data())))
            return false;
        texts->description = NMBStringFromUTF8(description.data(), static_cast<int32_t>(description.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The picture into the record's list of every picture: its pixel size from head (the picture's
// first bytes, or none) where the head gives it, else from the block's own fields.
bool flacListPicture(const flacPictureLayout& layout, const flacPictureTexts& texts, std::span<const uint8_t> head,
    audioRecord* record) noexcept;

// A FLAC picture block held in memory into the record's list, and as the cover as the choice
// allows.
void flacStorePictureBlock(
    const uint8_t* block, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;
