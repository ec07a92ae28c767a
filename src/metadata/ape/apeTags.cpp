#include "metadata/ape/apeTags.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/id3v1.h"
#include "metadata/tags/lrcLyrics.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kFooterLength = 32;
constexpr uint32_t kItemHeaderLength = 8;  // value size, flags
// The readers of the APE family read a tag whenever there is one: a tag without pictures fits
// here, and comes with the footer in one read.
constexpr uint32_t kFamilyTailGuess = 4096;
constexpr uint32_t kLongestKey = 255;
constexpr uint32_t kHasHeaderFlag = 0x80000000u;
constexpr uint32_t kValueKindMask = 0x06;
constexpr uint32_t kBinaryValue = 0x02;
constexpr uint32_t kVersion1 = 1000;
constexpr uint32_t kVersion2 = 2000;
// A cover item starts with a file name; a longer one is no name a tagger wrote.
constexpr uint32_t kLongestPictureName = 4096;

enum class Treatment : uint8_t { text, commentText, year, track };

struct ItemRule {
    std::string_view key;
    Treatment treatment;
    NMBStringRef audioRecord::*field;
};

constexpr ItemRule kItemRules[] = {
    {"title", Treatment::text, &audioRecord::title},
    {"artist", Treatment::text, &audioRecord::artist},
    {"album", Treatment::text, &audioRecord::album},
    {"genre", Treatment::text, &audioRecord::genreText},
    {"composer", Treatment::text, &audioRecord::composer},
    {"comment", Treatment::commentText, &audioRecord::comment},
    {"lyrics", Treatment::commentText, &audioRecord::lyrics},
    {"year", Treatment::year, nullptr},
    {"track", Treatment::track, nullptr},
};

bool keyIs(std::string_view key, std::string_view lowerKey)
{
    return key.size() == lowerKey.size() && std::equal(key.begin(), key.end(), lowerKey.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// "Cover Art (Front)", "Cover Art (Back)" …: every picture item is one, the front one a front cover.
bool isCoverArtKey(std::string_view key)
{
    constexpr std::string_view kPrefix = "cover art (";
    return key.size() > kPrefix.size() && key.back() == ')' && keyIs(key.substr(0, kPrefix.size()), kPrefix);
}

// The picture type of a cover key: the APEv2 names in the order of the ID3v2 and FLAC types;
// another name in the brackets is "other".
uint8_t pictureTypeOfKey(std::string_view key)
{
    static constexpr std::string_view kNames[] = {"other", "png icon", "icon", "front", "back", "leaflet", "media",
        "lead artist", "artist", "conductor", "band", "composer", "lyricist", "recording location", "during recording",
        "during performance", "video capture", "fish", "illustration", "band logotype", "publisher logotype"};
    constexpr size_t kPrefix = std::string_view("cover art (").size();
    const std::string_view name = key.substr(kPrefix, key.size() - kPrefix - 1);
    for (size_t type = 0; type < std::size(kNames); ++type) {
        if (keyIs(name, kNames[type])) return static_cast<uint8_t>(type);
    }
    return 0;
}

bool footerAt(readCache* cache, uint64_t footer, apeTagPlace* place)
{
    uint8_t bytes[kFooterLength];
    if (rcReadFromCache(cache, footer, kFooterLength, bytes) != noErr || std::memcmp(bytes, "APETAGEX", 8) != 0)
        return false;
    const uint32_t version = littleEndian32(bytes + 8);
    const uint32_t size = littleEndian32(bytes + 12);  // items and footer
    const uint32_t flags = littleEndian32(bytes + 20);
    if ((version != kVersion1 && version != kVersion2) || size < kFooterLength) return false;
    const uint64_t itemsLength = size - kFooterLength;
    const uint64_t header = (flags & kHasHeaderFlag) != 0 ? kFooterLength : 0;
    if (itemsLength > footer || header > footer - itemsLength) return false;
    place->itemsStart = footer - itemsLength;
    place->start = place->itemsStart - header;
    place->footer = footer;
    place->itemCount = littleEndian32(bytes + 16);
    return true;
}

// The values of a text item, separated by zero bytes, joined by blanks; an empty item is one
// empty value.
NMBStringRef textOf(const uint8_t* bytes, size_t size)
{
    ttJoinedText joined;
    size_t start = 0;
    for (;;) {
        size_t stop = start;
        while (stop < size && bytes[stop] != 0) ++stop;
        if (stop == start && stop == size && start > 0) break;  // the writer's last terminator
        const NMBStringRef text =
            NMBStringFromUTF8(reinterpret_cast<const char*>(bytes) + start, static_cast<int32_t>(stop - start));
        if (!text.isNull()) joined.append(text.view());
        if (stop >= size) break;
        start = stop + 1;
    }
    return joined.string();
}

// A cover item: a name (the tagger's file name, the picture's description), a zero byte, the
// picture. Listed with the pixel size of the head that the cache holds, or of the cover's own
// head when it is the one kept; true when it was kept.
bool readPicture(readCache* cache, uint64_t value, uint32_t size, uint8_t type, bool wanted, audioRecord* scratch)
{
    uint8_t name[kLongestPictureName];
    const uint32_t nameBytes = std::min(size, kLongestPictureName);
    if (rcReadFromCache(cache, value, nameBytes, name) != noErr) return false;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(name, 0, nameBytes));
    if (zero == nullptr) return false;
    const uint32_t skipped = static_cast<uint32_t>(zero - name) + 1;
    const uint32_t pictureSize = size - skipped;
    const NMBStringRef description =
        NMBStringFromUTF8(reinterpret_cast<const char*>(name), static_cast<int32_t>(skipped - 1));
    Handle picture = wanted ? amdReadPicture(cache, value + skipped, pictureSize, rcRequest(cache).picture) : Handle();
    std::span<const uint8_t> head;
    if (picture) {
        head = *picture;
    } else {
        const uint32_t headLength = std::min(pictureSize, kPictureHeadBytes);
        if (const uint8_t* held = rcBytesInCache(cache, value + skipped, headLength)) head = {held, headLength};
    }
    amdListPicture(scratch, type, description, head, pictureSize);
    return picture && amdStorePicture(scratch, std::move(picture), pictureSize);
}

// Every item as stored, for a caller that asks for all tags: a text (or a link) as its text, a
// binary value by its size.
void listItem(
    readCache* cache, std::string_view key, uint32_t flags, uint64_t value, uint32_t size, audioRecord* scratch)
{
    constexpr uint32_t kReserved = 0x06;
    const uint32_t kind = flags & kValueKindMask;
    if (kind == kBinaryValue || kind == kReserved) {
        ttListBinaryTagItem(scratch, key, size);
        return;
    }
    const Handle bytes = rcReadBlockFromCache(cache, value, size);
    if (bytes) ttListTagItem(scratch, key, textOf(bytes->data(), size));
}

// A text item of no key of the table: one of the named fields, when its key is one.
void readNamedItem(
    readCache* cache, std::string_view key, uint32_t flags, uint64_t value, uint32_t size, audioRecord* scratch)
{
    constexpr size_t kLongestName = 64;
    if ((flags & kValueKindMask) != 0 || key.size() > kLongestName) return;
    char16_t name[kLongestName];
    std::transform(key.begin(), key.end(), name, [](char c) { return static_cast<char16_t>(static_cast<uint8_t>(c)); });
    const std::u16string_view wide(name, key.size());
    // Only a key the table knows costs a read of its value.
    if (!ttIsNamedExtra(wide)) return;
    const Handle bytes = rcReadBlockFromCache(cache, value, size);
    if (bytes) ttStoreNamedExtra(&scratch->extras, wide, textOf(bytes->data(), size));
}

void readItem(
    readCache* cache, const ItemRule& rule, uint32_t flags, uint64_t value, uint32_t size, audioRecord* scratch)
{
    if ((flags & kValueKindMask) != 0) return;  // binary or a link: no text
    const Handle bytes = rcReadBlockFromCache(cache, value, size);
    if (!bytes) return;
    const NMBStringRef text = textOf(bytes->data(), size);
    if (text.isNull()) return;
    switch (rule.treatment) {
    case Treatment::commentText:
        if (ttIsPlayerData(text.view())) return;
        [[fallthrough]];
    case Treatment::text: ttJoinText(&(scratch->*rule.field), text); return;
    case Treatment::year:
        if (scratch->year == 0) scratch->year = ttYearOfDate(text);
        return;
    case Treatment::track:
        if (scratch->track == 0) ttDecodeNumberPair(text, &scratch->track, &scratch->trackCount);
        return;
    }
}

// Walks the items up to the footer; an item that runs past it ends the walk.
bool walkItems(readCache* cache, const apeTagPlace& place, audioRecord* scratch, amdPictureChoice* pictures)
{
    uint64_t position = place.itemsStart;
    bool any = false;
    const uint32_t items = std::min(place.itemCount, kMaxApeItems);
    for (uint32_t i = 0; i < items && place.footer - position >= kItemHeaderLength + 2; ++i) {
        uint8_t header[kItemHeaderLength + kLongestKey + 1];
        const uint32_t headerBytes = static_cast<uint32_t>(std::min<uint64_t>(sizeof header, place.footer - position));
        if (rcReadFromCache(cache, position, headerBytes, header) != noErr) break;
        const uint32_t size = littleEndian32(header);
        const uint32_t flags = littleEndian32(header + 4);
        const uint8_t* key = header + kItemHeaderLength;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(key, 0, headerBytes - kItemHeaderLength));
        if (zero == nullptr) break;
        const uint64_t value = position + kItemHeaderLength + static_cast<uint64_t>(zero - key) + 1;
        if (size > place.footer - value) break;
        const std::string_view name(reinterpret_cast<const char*>(key), static_cast<size_t>(zero - key));
        if (rcRequest(cache).allTags) listItem(cache, name, flags, value, size, scratch);
        if (isCoverArtKey(name)) {
            const uint8_t type = pictureTypeOfKey(name);
            if ((flags & kValueKindMask) == kBinaryValue &&
                readPicture(cache, value, size, type, amdPictureIsWanted(*pictures, type), scratch))
                amdPictureKept(pictures, type);
        } else if (const auto rule = std::find_if(std::begin(kItemRules), std::end(kItemRules),
                       [&](const ItemRule& row) { return keyIs(name, row.key); });
                   rule != std::end(kItemRules)) {
            readItem(cache, *rule, flags, value, size, scratch);
        } else {
            readNamedItem(cache, name, flags, value, size, scratch);
        }
        any = true;
        position = value + size;
    }
    return any;
}

bool hasText(const NMBStringRef& text) { return NMBStringGetLength(text) > 0; }

template <class Value> void fillIn(std::optional<Value>* field, const std::optional<Value>& value)
{
    if (!*field) *field = value;
}

void fillIn(NMBStringRef* field, NMBStringRef&& value)
{
    if (field->isNull()) *field = std::move(value);
}

template <class Item> void appendAll(std::vector<Item>* list, std::vector<Item>&& items, size_t cap)
{
    for (Item& item : items) {
        if (!amdAppendCapped(list, std::move(item), cap)) break;
    }
}

// The tag's fields beyond the basic ones where a tag read before gave none; its pictures and
// items behind theirs.
void adoptExtras(recordExtras&& tag, recordExtras* record)
{
    recordReplayGain& gain = record->replayGain;
    for (std::optional<double> recordReplayGain::*field :
        {&recordReplayGain::trackGainDb, &recordReplayGain::trackPeak, &recordReplayGain::albumGainDb,
            &recordReplayGain::albumPeak, &recordReplayGain::r128TrackGainDb, &recordReplayGain::r128AlbumGainDb})
        fillIn(&(gain.*field), tag.replayGain.*field);
    for (NMBStringRef recordMusicBrainz::*field :
        {&recordMusicBrainz::trackId, &recordMusicBrainz::recordingId, &recordMusicBrainz::albumId,
            &recordMusicBrainz::artistId, &recordMusicBrainz::albumArtistId, &recordMusicBrainz::releaseGroupId})
        fillIn(&(record->musicBrainz.*field), std::move(tag.musicBrainz.*field));
    fillIn(&record->isrc, std::move(tag.isrc));
    fillIn(&record->label, std::move(tag.label));
    fillIn(&record->rating, tag.rating);
    fillIn(&record->playCount, tag.playCount);
    fillIn(&record->bpm, tag.bpm);
    fillIn(&record->compilation, tag.compilation);
    appendAll(&record->pictures, std::move(tag.pictures), kMaxPictures);
    appendAll(&record->tags, std::move(tag.tags), kMaxTagItems);
}

}  // namespace

bool apeFindTag(readCache* cache, apeTagPlace* place, uint32_t tailGuess) noexcept
{
    const uint64_t fileSize = rcFileSize(cache);
    // One read of the tail brings both places of the footer, and the ID3v1 tag, into the window.
    const uint64_t tailLength =
        std::min<uint64_t>(fileSize, std::min(std::max(tailGuess, kID3v1Length + kFooterLength), rcCapacity(cache)));
    if (rcReadInPlace(cache, fileSize - tailLength, static_cast<uint32_t>(tailLength)) == nullptr) return false;
    if (fileSize >= kFooterLength && footerAt(cache, fileSize - kFooterLength, place)) return true;
    uint8_t id3v1[3];
    return fileSize >= kID3v1Length + kFooterLength &&
        rcReadFromCache(cache, fileSize - kID3v1Length, sizeof id3v1, id3v1) == noErr &&
        std::memcmp(id3v1, "TAG", 3) == 0 && footerAt(cache, fileSize - kID3v1Length - kFooterLength, place);
}

bool apeReadTag(readCache* cache, const apeTagPlace& place, audioRecord* record) noexcept
{
    if (place.footer - place.itemsStart > kMaxApeTagSize) return false;
    audioRecord scratch;
    amdPictureChoice pictures;
    if (!walkItems(cache, place, &scratch, &pictures)) return false;
    const bool lyrics = !scratch.lyrics.isNull();
    for (NMBStringRef audioRecord::*field : {&audioRecord::title, &audioRecord::artist, &audioRecord::album,
             &audioRecord::genreText, &audioRecord::composer, &audioRecord::comment, &audioRecord::lyrics}) {
        if (!(scratch.*field).isNull()) record->*field = std::move(scratch.*field);
    }
    if (scratch.year != 0) record->year = scratch.year;
    if (scratch.track != 0 || scratch.trackCount != 0) {
        record->track = scratch.track;
        record->trackCount = scratch.trackCount;
    }
    if (!record->cover.bytes && scratch.cover.bytes) record->cover = std::move(scratch.cover);
    adoptExtras(std::move(scratch.extras), &record->extras);
    if (lyrics && record->extras.syncedLyrics.empty())
        amdSyncedLyricsFromLrc(record->lyrics, &record->extras.syncedLyrics);
    record->tagKind = amdTagAPEv2;
    return hasText(record->title) || hasText(record->artist) || hasText(record->album) || hasText(record->comment);
}

uint64_t apeReadTagBehindAudio(readCache* cache, audioRecord* record, uint64_t audioStart) noexcept
{
    apeTagPlace place;
    if (!apeFindTag(cache, &place, kFamilyTailGuess) || place.start < audioStart) return rcFileSize(cache);
    apeReadTag(cache, place, record);
    return place.start;
}

uint64_t apeReadTagOrId3v1BehindAudio(readCache* cache, audioRecord* record, uint64_t audioStart) noexcept
{
    apeTagPlace place;
    if (apeFindTag(cache, &place, kFamilyTailGuess) && place.start >= audioStart) {
        apeReadTag(cache, place, record);
        return place.start;
    }
    const uint64_t fileSize = rcFileSize(cache);
    if (fileSize - audioStart < kID3v1Length) return fileSize;
    const bool found = record->tagKind == amdTagNone ? id3v1ReadTag(record, cache) : id3v1EndsFile(cache);
    return found ? fileSize - kID3v1Length : fileSize;
}
