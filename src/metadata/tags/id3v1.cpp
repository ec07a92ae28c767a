// ID3v1: texts in fixed fields of the file's last 128 bytes.

#include "metadata/tags/id3v1.h"
#include "metadata/tags/genreNames.h"
#include "metadata/tags/tagTexts.h"

#include <cstring>
#include <string>

namespace {

// ID3v1: the last 128 bytes, "TAG" and fields at fixed offsets.
constexpr size_t kID3v1Title = 3;
constexpr size_t kID3v1Artist = 33;
constexpr size_t kID3v1Album = 63;
constexpr size_t kID3v1Year = 93;
constexpr size_t kID3v1Comment = 97;
constexpr size_t kID3v1TextLength = 30;
constexpr size_t kID3v1YearLength = 4;
constexpr size_t kID3v11CommentLength = 28;
constexpr size_t kID3v11Zero = 125;  // 0 in ID3v1.1, where the track follows
constexpr size_t kID3v11Track = 126;
constexpr size_t kID3v1Genre = 127;

// An ID3v1 text: the field up to its first 0, without the blanks at its end; null when nothing
// is left. Taggers leave old bytes behind the 0.
NMBStringRef id3v1Text(const uint8_t* field, size_t length)
{
    if (const void* zero = std::memchr(field, 0, length))
        length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - field);
    while (length > 0 && field[length - 1] == ' ') --length;
    if (length == 0) return {};
    return NMBStringFromCString(reinterpret_cast<const char*>(field), static_cast<int32_t>(length));
}

void storeIfPresent(NMBStringRef* field, NMBStringRef&& text)
{
    if (!text.isNull()) *field = std::move(text);
}

bool readTag(readCache* cache, uint8_t (&tag)[kID3v1Length])
{
    return rcFileSize(cache) >= kID3v1Length &&
        rcReadFromCache(cache, rcFileSize(cache) - kID3v1Length, kID3v1Length, tag) == noErr &&
        std::memcmp(tag, "TAG", 3) == 0;
}

// The tag's fields as items, each that holds anything; the comment of a 1.1 tag stops at its track.
void addTagItems(audioRecord* record, const uint8_t (&tag)[kID3v1Length])
{
    const bool withTrack = tag[kID3v11Zero] == 0 && tag[kID3v11Track] != 0;
    const auto add = [&](const char* key, NMBStringRef value) {
        if (!value.isNull())
            amdAppendCapped(
                &record->extras.tags, recordTagItem{NMBStringFromLiteral(key), std::move(value)}, kMaxTagItems);
    };
    add("ID3v1:title", id3v1Text(tag + kID3v1Title, kID3v1TextLength));
    add("ID3v1:artist", id3v1Text(tag + kID3v1Artist, kID3v1TextLength));
    add("ID3v1:album", id3v1Text(tag + kID3v1Album, kID3v1TextLength));
    add("ID3v1:year", id3v1Text(tag + kID3v1Year, kID3v1YearLength));
    add("ID3v1:comment", id3v1Text(tag + kID3v1Comment, withTrack ? kID3v11CommentLength : kID3v1TextLength));
    if (withTrack) add("ID3v1:track", NMBStringFromLiteral(std::to_string(tag[kID3v11Track])));
    add("ID3v1:genre", NMBStringFromLiteral(std::to_string(tag[kID3v1Genre])));
}

}  // namespace

bool id3v1ListTagItems(audioRecord* record, readCache* cache)
{
    uint8_t tag[kID3v1Length];
    if (!readTag(cache, tag)) return false;
    addTagItems(record, tag);
    return true;
}

bool id3v1EndsFile(readCache* cache)
{
    uint8_t tag[kID3v1Length];
    return readTag(cache, tag);
}

bool id3v1ReadTag(audioRecord* record, readCache* cache)
{
    uint8_t tag[kID3v1Length];
    if (!readTag(cache, tag)) return false;
    record->tagKind = 1;
    storeIfPresent(&record->title, id3v1Text(tag + kID3v1Title, kID3v1TextLength));
    storeIfPresent(&record->artist, id3v1Text(tag + kID3v1Artist, kID3v1TextLength));
    storeIfPresent(&record->album, id3v1Text(tag + kID3v1Album, kID3v1TextLength));
    record->year = ttYearOfDate(tag + kID3v1Year, kID3v1YearLength);
    size_t commentLength = kID3v1TextLength;
    if (tag[kID3v11Zero] == 0 && tag[kID3v11Track] != 0) {
        record->track = tag[kID3v11Track];
        commentLength = kID3v11CommentLength;
    }
    storeIfPresent(&record->comment, id3v1Text(tag + kID3v1Comment, commentLength));
    // A genre that a tag in front gave stands: 255 is "none", not a genre.
    const uint8_t genre = tag[kID3v1Genre];
    if (record->genreText.isNull()) {
        // Codes past the list keep the signed reading they always had.
        record->genreNumber = genre <= kLastID3v1GenreCode ? int16_t{genre} : int16_t{static_cast<int8_t>(genre)};
        record->genreText = genreNameForCode(genre);
    }
    if (rcRequest(cache).allTags) addTagItems(record, tag);
    return true;
}
