#pragma once
// Vorbis comments, as FLAC and every Ogg codec carry them: the vendor string and KEY=value
// comments into the record, pictures included, and the FLAC picture block that both formats use.

#include "foundation/byteOrder.h"
#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

#include <cstddef>
#include <cstdint>

// A block that claims more comments than this holds no tag a person wrote.
inline constexpr uint32_t kMaxVorbisComments = 1 << 16;
// A longer comment is stepped over; a FLAC block cannot be longer either.
inline constexpr uint32_t kMaxVorbisCommentLength = 1 << 24;

inline constexpr uint32_t kFlacPictureFrontCover = 3;

// Which picture the record keeps of several: the first front cover, else the first picture.
// The choice also carries what of a picture the caller asked for.
struct vorbisPictureChoice {
    uint8_t wanted = amdPictureWhole;  // an amdPicture code
    bool stored = false;
    bool front = false;
    // A comment block read with the middle of one picture value left out: gapLength bytes are
    // missing at gapAt. gapTouched tells that the value's head reached into them.
    size_t gapAt = 0;
    size_t gapLength = 0;
    bool gapTouched = false;
};

bool vorbisWantsPicture(const vorbisPictureChoice& choice, uint32_t pictureType) noexcept;
// The picture's bytes (its head, when that is all the caller wants) into the record, unless
// their format is none the record can hold; size is the picture's size in the file.
bool vorbisStorePicture(
    audioRecord* record, vorbisPictureChoice* choice, uint32_t pictureType, Handle&& bytes, uint64_t size) noexcept;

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

// The comment block held in count bytes (vendor length and string, comment count, comments)
// into the record: true when its vendor string was there. Comments that run past count are left
// out; what came before them stays.
bool vorbisReadComments(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;
