#pragma once
// Vorbis comments, as FLAC and every Ogg codec carry them: the vendor string and KEY=value
// comments into the record, pictures included, and which of several pictures the record keeps.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"

#include <cstddef>
#include <cstdint>

// A block that claims more comments than this holds no tag a person wrote.
inline constexpr uint32_t kMaxVorbisComments = 1 << 16;
// A longer comment is stepped over; a FLAC block cannot be longer either.
inline constexpr uint32_t kMaxVorbisCommentLength = 1 << 24;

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
    // Every comment into the record's list of tag items, as the read request asks.
    bool allTags = false;
    // The record's chapters came from an embedded CUESHEET comment, which a FLAC CUESHEET block
    // replaces.
    bool chaptersFromCueSheet = false;
};

bool vorbisWantsPicture(const vorbisPictureChoice& choice, uint32_t pictureType) noexcept;
// The picture's bytes (its head, when that is all the caller wants) into the record, unless
// their format is none the record can hold; size is the picture's size in the file.
bool vorbisStorePicture(
    audioRecord* record, vorbisPictureChoice* choice, uint32_t pictureType, Handle&& bytes, uint64_t size) noexcept;

// The comment block held in count bytes (vendor length and string, comment count, comments)
// into the record, the fields beyond the basic ones into its extras (chapters from CHAPTERnnn
// comments, else from an embedded cue sheet; the vendor as the encoder settings when no ENCODER
// names the encoder, ENCODER_OPTIONS when it does): true when its vendor string was there. Comments that run past count
// are left out; what came before them stays.
bool vorbisReadComments(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;
