#pragma once
// ID3v2 tags (2.2, 2.3 and 2.4), which MPEG audio, ADTS, WAV and AIFF files carry: the frame
// walk into the record, with the frames' texts, track numbers, genre names and pictures.

#include "metadata/audioMetaData.h"
#include "metadata/readCache.h"

#include <cstdint>

// Reads the ID3v2 tag whose header is at *position into the record and advances *position by
// the tag's length (10 plus its size). Answers the code of its last read.
OSErr mp3ReadV2Tags(audioTags* record, uint64_t* position, readCache* cache) noexcept;

// Track text "n/m" into its two numbers; null gives 0 and 0.
void mp3DecodeTrackInfo(const NMBStringRef& text, uint16_t* track, uint16_t* amount) noexcept;

// How the content of a text frame is laid out behind its text-encoding byte.
enum class id3TextLayout : uint8_t {
    text,                    // the text itself; in ID3v2.4 several values separated by terminators
    languageAndDescription,  // "COMM", "USLT" ("COM", "ULT"): 3-byte language, description, text
};

// Decodes the text frame whose content (text-encoding byte first) is the size bytes at position,
// by the ID3v2 text encodings, and stores the text into the field: an existing string (also an
// empty one) becomes the old string, one blank and the new text. A comment or lyrics frame whose
// description marks player data ("iTunNORM" and its like) and undecodable content store nothing.
// majorVersion is the tag's (4 reads several values). The tag walk itself joins each field once.
void mp3ReadNMBStringFromFile(readCache* cache, uint64_t position, uint32_t size, NMBStringRef* field,
    uint8_t majorVersion, id3TextLayout layout) noexcept;

// Stores the picture held in a region of the file (an ID3v2 picture frame behind its encoding
// byte) into the record: 0 when stored, -1 when the region is too small, -2 when it cannot be
// read or holds no picture start.
int16_t mp3ReadCoverArt(audioTags* record, uint64_t position, uint32_t count, readCache* cache) noexcept;

// An "APIC" (or, with threeCharacterFormat, a "PIC") frame whose content, text-encoding byte
// first, is the size bytes at position: the picture starts behind the walked MIME type or format,
// picture type and description when a picture signature is there; otherwise mp3ReadCoverArt's
// rules decide on the region behind the encoding byte. Answers as mp3ReadCoverArt.
int16_t mp3ReadPictureFrame(
    audioTags* record, uint64_t position, uint32_t size, bool threeCharacterFormat, readCache* cache) noexcept;

// The same for a frame's content already in memory (inflated or resynchronised), which the
// picture becomes without a further copy.
int16_t mp3ReadPictureContent(audioTags* record, Handle&& content, bool threeCharacterFormat) noexcept;
