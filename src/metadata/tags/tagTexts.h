#pragma once
// Tag texts as every reader stores them: the values that feed one field joined by one blank up to
// a cap, the one rule that tells player data from words, and a format's own tags adopted into
// the record when no earlier tag gave it any.

#include "metadata/audioRecord.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// Joining stops here, so that many values feeding one field cannot copy without end.
inline constexpr size_t kMaxJoinedTextUnits = 1 << 20;
// For texts whose joins were never capped; each of them is bounded by its reader.
inline constexpr size_t kUncappedJoin = SIZE_MAX;

// Player data (loudness, gapless playback, CD lookups) that players keep in comment items and
// frames: a text that begins with "iTunNORM", "iTunes_CDDB", "iTunSMPB" or "iTunPGAP" in any
// mix of ASCII case. Players write the mark first, as the whole ID3 comment description or ahead
// of the MPEG-4 comment's numbers; a text a person wrote may name a mark further on and is kept.
bool ttIsPlayerData(std::u16string_view text) noexcept;

// The field gets the text: a null field takes it as it is; otherwise the field becomes its old
// text, one blank and the new one (an empty new text adds a trailing blank). When that would pass
// cap units, or memory runs out, the field keeps what it held and the answer is false.
bool ttJoinText(NMBStringRef* field, const NMBStringRef& text, size_t cap = kMaxJoinedTextUnits) noexcept;

// The values of one field gathered in one buffer and joined once: a tag may hold tens of
// thousands of values for a field, which joining one by one would copy again each time.
class ttJoinedText {
public:
    explicit ttJoinedText(size_t cap = kMaxJoinedTextUnits) noexcept : cap_(cap) { }

    // One more value, behind a blank unless it is the first. False, with nothing added, when the
    // text would pass the cap or memory runs out.
    bool append(std::u16string_view value) noexcept;
    // The same for a value decoded straight into the text: decode(out) writes at most `most`
    // units at out and answers how many it wrote.
    template <class Decode> bool appendDecoded(size_t most, Decode&& decode) noexcept;

    // Whether a value was appended; an empty first value counts.
    bool holdsValue() const noexcept { return any_; }
    std::u16string_view units() const noexcept { return units_; }
    // Null when no value was appended.
    NMBStringRef string() const noexcept;
    // ttJoinText of the gathered text into the field; nothing when no value was appended.
    bool joinInto(NMBStringRef* field) const noexcept;

private:
    bool fits(size_t count) const noexcept
    {
        const size_t blank = any_ ? 1 : 0;
        return count <= cap_ - blank && units_.size() <= cap_ - blank - count;
    }

    std::u16string units_;
    size_t cap_;
    bool any_ = false;
};

template <class Decode> bool ttJoinedText::appendDecoded(size_t most, Decode&& decode) noexcept
{
    if (!fits(most)) return false;
    const size_t at = units_.size();
    const size_t blank = any_ ? 1 : 0;
    try {
        units_.resize(at + blank + most);
    } catch (const std::exception&) {
        return false;
    }
    if (blank != 0) units_[at] = u' ';
    const size_t written = decode(units_.data() + at + blank);
    units_.resize(at + blank + written);
    any_ = true;
    return true;
}

// The year of a date text ("2004", "2004-05-01", "Oct 3, 1995", "20040501"): its first run of
// four digits (or the first four of a run of eight) that makes a year from 1000 to 2999; else 0.
// Every tag's year and date fields go through it.
uint16_t ttYearOfDate(std::u16string_view text) noexcept;
uint16_t ttYearOfDate(const NMBStringRef& text) noexcept;
// The same for a year field of bytes (ID3v1, an MPEG-4 item), each byte one character.
uint16_t ttYearOfDate(const uint8_t* bytes, size_t count) noexcept;

// A track or disc text "n/m" into its two numbers, "n" into n and 0; null gives 0 and 0.
void ttDecodeNumberPair(const NMBStringRef& text, uint16_t* number, uint16_t* amount) noexcept;

// One tag item into the record's list of every item, its key as the file spells it (UTF-8, else
// ISO-8859-1); a binary one holds "<N bytes>". False when the list is full or memory runs out.
bool ttListTagItem(audioRecord* record, std::string_view key, NMBStringRef value) noexcept;
bool ttListBinaryTagItem(audioRecord* record, std::string_view key, uint64_t size) noexcept;

// Tags read from a format's own structures (INFO or AIFF text chunks, say) go into the record
// unless an earlier tag, such as an ID3 chunk, already gave it tags; the record then shows
// tagCode. Nothing happens when formatTags holds no tag.
void ttAdoptTags(audioRecord* record, audioRecord* formatTags, uint16_t tagCode) noexcept;

// The four characters of a chunk or item code as the key of a listed tag item: each byte one
// character, so that MPEG-4's copyright sign (0xA9) reads as "©".
NMBStringRef ttFourCharKey(uint32_t code) noexcept;

// One tag item as stored into the record's list of every item; false when the list is full, a
// text is null, or memory runs out.
bool ttListTagItem(audioRecord* record, NMBStringRef key, NMBStringRef value) noexcept;
