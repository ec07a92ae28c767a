#include "metadata/ape/apeTags.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/id3v1.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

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

bool readPicture(readCache* cache, uint64_t value, uint32_t size, audioRecord* scratch)
{
    uint8_t name[kLongestPictureName];
    const uint32_t nameBytes = std::min(size, kLongestPictureName);
    if (rcReadFromCache(cache, value, nameBytes, name) != noErr) return false;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(name, 0, nameBytes));
    if (zero == nullptr) return false;
    const uint32_t skipped = static_cast<uint32_t>(zero - name) + 1;
    const uint32_t pictureSize = size - skipped;
    return amdStorePicture(
        scratch, amdReadPicture(cache, value + skipped, pictureSize, rcRequest(cache).picture), pictureSize);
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
        if (isCoverArtKey(name)) {
            const uint32_t type = keyIs(name, "cover art (front)") ? kPictureTypeFrontCover : 0;
            if ((flags & kValueKindMask) == kBinaryValue && amdPictureIsWanted(*pictures, type) &&
                readPicture(cache, value, size, scratch))
                amdPictureKept(pictures, type);
        } else if (const auto rule = std::find_if(std::begin(kItemRules), std::end(kItemRules),
                       [&](const ItemRule& row) { return keyIs(name, row.key); });
                   rule != std::end(kItemRules)) {
            readItem(cache, *rule, flags, value, size, scratch);
        }
        any = true;
        position = value + size;
    }
    return any;
}

bool hasText(const NMBStringRef& text) { return NMBStringGetLength(text) > 0; }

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
