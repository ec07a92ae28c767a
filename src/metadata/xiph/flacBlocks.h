#pragma once
// FLAC metadata blocks as FLAC files and Ogg FLAC streams carry them: the block header,
// STREAMINFO, the picture block, and the rule that turns a sample count into the record's length
// and bit rate, which every Ogg codec follows too.

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"
#include "metadata/xiph/vorbisComments.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kFlacStreamInfoLength = 34;
inline constexpr size_t kFlacBlockHeaderLength = 4;
inline constexpr uint32_t kFlacPictureFrontCover = 3;

enum : uint8_t {
    kFlacBlockStreamInfo = 0,
    kFlacBlockVorbisComment = 4,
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
    uint64_t dataOffset = 0;
    uint32_t dataLength = 0;
};

// The layout of a picture block of blockLength bytes, whose bytes read(offset, count, out) gives;
// false when a field claims more than the block holds or a read fails.
template <class Read> bool flacReadPictureLayout(uint64_t blockLength, Read read, flacPictureLayout* layout) noexcept
{
    constexpr uint64_t kImageFields = 16;  // width, height, colour depth, palette size
    uint8_t field[8];
    if (blockLength < 8 || !read(0, 8, field)) return false;
    layout->type = bigEndian32(field);
    uint64_t at = 8;
    const uint64_t mimeLength = bigEndian32(field + 4);
    if (mimeLength > blockLength - at || blockLength - at - mimeLength < 4) return false;
    at += mimeLength;
    if (!read(at, 4, field)) return false;
    const uint64_t descriptionLength = bigEndian32(field);
    at += 4;
    if (descriptionLength > blockLength - at || blockLength - at - descriptionLength < kImageFields + 4) return false;
    at += descriptionLength + kImageFields;
    if (!read(at, 4, field)) return false;
    const uint64_t dataLength = bigEndian32(field);
    at += 4;
    if (dataLength > blockLength - at) return false;
    layout->dataOffset = at;
    layout->dataLength = static_cast<uint32_t>(dataLength);
    return true;
}

// A FLAC picture block held in memory into the record, as the choice allows.
void flacStorePictureBlock(
    const uint8_t* block, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;
