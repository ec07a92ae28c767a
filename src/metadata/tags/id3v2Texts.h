#pragma once
// The texts of ID3v2 frames, for the frame walk: decoding by the frames' text encodings, and genre
// numbers turned into names.

#include "metadata/tags/id3v2.h"
#include "metadata/tags/tagTexts.h"

#include <cstddef>
#include <cstdint>

// How the content of a text frame is laid out behind its text-encoding byte.
enum class id3TextLayout : uint8_t {
    text,                    // the text itself; in ID3v2.4 several values separated by terminators
    languageAndDescription,  // "COMM", "USLT" ("COM", "ULT"): 3-byte language, description, text
};

// The text of a frame's content (text-encoding byte first), appended to text: the first value,
// in ID3v2.4 every value; a comment or lyrics frame's text behind its language and description.
// False when the content cannot be decoded or the description marks player data. *described,
// when given, tells whether a comment or lyrics frame has a description that is not empty.
bool id3TextOfContent(const uint8_t* content, size_t size, uint8_t majorVersion, id3TextLayout layout,
    ttJoinedText* text, bool* described = nullptr) noexcept;

// One value at bytes in the given text encoding, up to its terminator (a zero byte, or a zero
// unit in UTF-16) or to count: its text, null for an unknown encoding. *next is the first byte
// behind the terminator, count when there is none; *terminated says which.
NMBStringRef id3DecodeValue(
    const uint8_t* bytes, size_t count, uint8_t encoding, size_t* next, bool* terminated = nullptr) noexcept;

// The values of a text frame behind its encoding byte, appended to text as id3TextOfContent
// appends those of a text frame.
void id3AppendTextValues(
    const uint8_t* bytes, size_t count, uint8_t encoding, uint8_t majorVersion, ttJoinedText* text) noexcept;

// A genre text "(n)", or in a 2.4 tag a bare number n, becomes the name of genre n.
void id3MapGenre(audioRecord* record, uint8_t majorVersion) noexcept;
