#pragma once
// ID3v2 tags (2.2, 2.3 and 2.4), which MPEG audio, ADTS, WAV, AIFF, DSF, DSDIFF and TTA files
// carry: the frame walk into the record, with the frames' texts, track numbers, genre names and
// pictures, and the fields beyond them (id3v2Fields.h), every frame as a tag item when asked.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"

#include <cstdint>

// Reads the ID3v2 tag whose header is at *position into the record and advances *position by
// the tag's length (10 plus its size). Answers the code of its last read.
OSErr id3v2ReadTags(audioRecord* record, uint64_t* position, readCache* cache) noexcept;

// The picture of an "APIC" (or, with threeCharacterFormat, a "PIC") frame's content, text-encoding
// byte first, into the record, which the content becomes without a further copy: the picture
// starts behind the walked MIME type or format, picture type and description when a picture
// signature stands there; otherwise a prefix table of MIME types and a search for signatures in
// the region behind the encoding byte decide. 0 when stored, -1 when that region is smaller than
// 100 bytes, -2 when it holds no picture start.
int16_t id3v2ReadPictureContent(audioRecord* record, Handle&& content, bool threeCharacterFormat) noexcept;

// The picture type of such content (3 the front cover), 0 ("other") when its fields end first.
uint8_t id3v2PictureTypeOfContent(const uint8_t* content, size_t size, bool threeCharacterFormat) noexcept;

// The picture of an "APIC" or "PIC" frame added to the record's list of every picture: type,
// description and MIME type or format from content (the frame's content, or as much of its start
// as was read), the picture's format and pixel size from the bytes behind them, its size from
// the frame's size. False when the list is full, or when the content is too short to be a picture.
bool id3v2ListPicture(
    audioRecord* record, const uint8_t* content, size_t size, uint64_t frameSize, bool threeCharacterFormat) noexcept;
