#include "metadata/mp4/aacItems.h"

#include "foundation/byteOrder.h"
#include "metadata/mp4/aacItemValues.h"
#include "metadata/tags/genreNames.h"
#include "metadata/tags/lrcLyrics.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace {

// Taggers write a few dozen items; the cap also bounds how often one field is joined.
constexpr uint32_t kMaxItemsPerList = 1024;
// A tag text is a line or a page; a value beyond this is taken for a damaged size.
constexpr uint32_t kMaxTextValueBytes = 16 << 20;

// Item types that begin with the copyright sign, the single byte 0xA9.
constexpr uint32_t signCode(const char (&rest)[4]) noexcept
{
    return uint32_t{0xA9} << 24 | uint32_t{static_cast<unsigned char>(rest[0])} << 16 |
        uint32_t{static_cast<unsigned char>(rest[1])} << 8 | uint32_t{static_cast<unsigned char>(rest[2])};
}

enum class ItemValue : uint8_t {
    text,
    year,
    genre,
    genreText,
    numberOfCount,
    picture,
    rating,
    compilation,
    bpm,
    publisher,
    freeform,
};

struct ItemRule {
    uint32_t type;
    ItemValue value;
    NMBStringRef audioRecord::*field = nullptr;  // text items
    uint16_t audioRecord::*number = nullptr;     // number-of-count items: the number and the count
    uint16_t audioRecord::*count = nullptr;
};

constexpr ItemRule kItemRules[] = {
    {signCode("nam"), ItemValue::text, &audioRecord::title},
    {signCode("ART"), ItemValue::text, &audioRecord::artist},
    {signCode("alb"), ItemValue::text, &audioRecord::album},
    {signCode("wrt"), ItemValue::text, &audioRecord::composer},
    {signCode("cmt"), ItemValue::text, &audioRecord::comment},
    {signCode("lyr"), ItemValue::text, &audioRecord::lyrics},
    {fourCharCode("desc"), ItemValue::text, &audioRecord::lyrics},
    {signCode("too"), ItemValue::text, &audioRecord::encoder},
    {fourCharCode("aART"), ItemValue::text, &audioRecord::albumArtist},
    {signCode("day"), ItemValue::year},
    {fourCharCode("gnre"), ItemValue::genre},
    {signCode("gen"), ItemValue::genreText},
    {fourCharCode("trkn"), ItemValue::numberOfCount, nullptr, &audioRecord::track, &audioRecord::trackCount},
    {fourCharCode("disk"), ItemValue::numberOfCount, nullptr, &audioRecord::disc, &audioRecord::discCount},
    {fourCharCode("covr"), ItemValue::picture},
    {fourCharCode("rate"), ItemValue::rating},
    {fourCharCode("cpil"), ItemValue::compilation},
    {fourCharCode("tmpo"), ItemValue::bpm},
    {signCode("pub"), ItemValue::publisher},
    {fourCharCode("----"), ItemValue::freeform},
};

constexpr uint32_t kData = fourCharCode("data");

constexpr uint32_t kItemValueOffset = 24;  // item header, 'data' header, value type and locale

enum class ValueRead : uint8_t { read, absent, failed };

// A value that does not fit in its item is absent; one that cannot be read from the file failed.
ValueRead readItemValue(
    readCache* cache, uint64_t item, uint32_t itemSize, uint32_t offset, uint32_t count, uint8_t* bytes)
{
    if (itemSize < offset || itemSize - offset < count) return ValueRead::absent;
    return rcReadFromCache(cache, item + offset, count, bytes) == noErr ? ValueRead::read : ValueRead::failed;
}

enum class Walk : uint8_t { goOn, stop };

Walk readYear(readCache* cache, uint64_t item, uint32_t itemSize, audioRecord* record)
{
    // A date as a writer printed it ("2021-06-15T12:00:00Z", "Oct 3, 1995") holds its year early.
    constexpr uint32_t kYearDigits = 4;
    constexpr uint32_t kLongestDate = 32;
    uint8_t date[kLongestDate];
    const uint32_t held = itemSize < kItemValueOffset ? 0 : itemSize - kItemValueOffset;
    const uint32_t count = std::max(kYearDigits, std::min(held, kLongestDate));
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, count, date);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    record->year = ttYearOfDate(date, count);
    return Walk::goOn;
}

Walk readGenre(readCache* cache, uint64_t item, uint32_t itemSize, audioRecord* record)
{
    uint8_t code[2];
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, 2, code);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    const uint16_t genre = bigEndian16(code);
    record->genreNumber = static_cast<int16_t>(genre);
    record->genreText = genreLoadString(genre);
    return Walk::goOn;
}

// 'trkn' and 'disk': a 16-bit number and count behind two bytes that no writer fills.
Walk readNumberOfCount(readCache* cache, uint64_t item, uint32_t itemSize, const ItemRule& rule, audioRecord* record)
{
    constexpr uint32_t kNumberOffset = 26;
    constexpr uint32_t kCountOffset = 28;
    uint8_t number[2];
    if (readItemValue(cache, item, itemSize, kNumberOffset, 2, number) == ValueRead::read)
        record->*rule.number = bigEndian16(number);
    const ValueRead read = readItemValue(cache, item, itemSize, kCountOffset, 2, number);
    if (read == ValueRead::read) record->*rule.count = bigEndian16(number);
    return read == ValueRead::failed ? Walk::stop : Walk::goOn;
}

// Every 'data' atom of a 'covr' item is a picture, which the atom's value type or, better, its
// bytes tell the format of. Pictures here have no type of their own: the list calls them front
// covers, and the first one that the record can hold is the cover.
void readPictures(readCache* cache, uint64_t item, uint32_t itemSize, audioRecord* record)
{
    const uint8_t wanted = rcRequest(cache).picture;
    aacForEachItemChild(cache, item, itemSize, [&](const ItemChild& child) {
        if (child.type != kData) return true;
        const std::string_view mime = child.valueType == aacValueJpeg ? "image/jpeg"
            : child.valueType == aacValuePng                          ? "image/png"
            : child.valueType == aacValueBmp                          ? "image/bmp"
                                                                      : "";
        const bool cover = !record->cover.bytes;
        Handle bytes = amdReadPicture(cache, child.body, child.length, cover ? wanted : uint8_t{amdPictureHead});
        if (wanted == amdPictureNone) bytes = std::nullopt;
        const std::span<const uint8_t> head = bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
        if (!amdListPicture(record, kPictureTypeFrontCover, {}, head, child.length, mime)) return false;
        if (cover && bytes) amdStorePicture(record, std::move(bytes), child.length);
        return true;
    });
}

// The first value of an item as a number, whether the writer typed it as one or wrote it as text.
std::optional<double> firstNumber(readCache* cache, uint64_t item, uint32_t itemSize)
{
    constexpr uint32_t kLongestNumberText = 64;
    std::optional<double> number;
    aacForEachItemChild(cache, item, itemSize, [&](const ItemChild& child) {
        if (child.type != kData) return true;
        if (child.valueType == aacValueUtf8 || child.valueType == aacValueUtf16) {
            number = ttLeadingNumber(aacChildText(cache, child, kLongestNumberText).view());
        } else if (const std::optional<int64_t> integer = aacChildInteger(cache, child)) {
            number = static_cast<double>(*integer);
        }
        return false;
    });
    return number;
}

// What the walk keeps beside the record: a text genre counts only where no 'gnre' item is.
struct ItemWalkState {
    NMBStringRef genreText;
    NMBStringRef publisher;  // the label, where no freeform LABEL item names one
    std::optional<uint64_t> gaplessSamples;
    bool numberedGenre = false;
    bool itemsFound = false;
};

constexpr uint32_t kMean = fourCharCode("mean");
constexpr uint32_t kName = fourCharCode("name");
constexpr uint32_t kFreeform = fourCharCode("----");
// Means, names and the values of the named fields are short; longer ones are no such field.
constexpr uint32_t kLongestName = 1024;
constexpr uint32_t kLongestNamedValue = 4096;

// iTunSMPB: hex words behind a blank each: a zero, the encoder delay, the padding, then the
// 64-bit count of the samples that play.
void readGaplessInfo(std::u16string_view text, audioRecord* record, ItemWalkState* state)
{
    constexpr size_t kWordsRead = 4;
    uint64_t words[kWordsRead] = {};
    size_t at = 0;
    for (uint64_t& word : words) {
        while (at < text.size() && text[at] == u' ') ++at;
        const size_t begin = at;
        for (; at < text.size() && at - begin < 16; ++at) {
            const char16_t c = text[at];
            const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                : c >= u'A' && c <= u'F'             ? c - u'A' + 10
                : c >= u'a' && c <= u'f'             ? c - u'a' + 10
                                                     : -1;
            if (digit < 0) break;
            word = word << 4 | static_cast<uint64_t>(digit);
        }
        if (at == begin || (at < text.size() && text[at] != u' ')) return;  // not a run of hex words
    }
    if (words[1] > UINT32_MAX || words[2] > UINT32_MAX) return;
    record->extras.encoderDelay = static_cast<uint32_t>(words[1]);
    record->extras.encoderPadding = static_cast<uint32_t>(words[2]);
    if (words[3] != 0) state->gaplessSamples = words[3];
}

// '----': the 'mean' and 'name' of the field, then its values; the first value of a named field
// counts ("com.apple.iTunes", "replaygain_track_gain").
void readFreeform(readCache* cache, uint64_t item, uint32_t itemSize, audioRecord* record, ItemWalkState* state)
{
    NMBStringRef name;
    aacForEachItemChild(cache, item, itemSize, [&](const ItemChild& child) {
        if (child.type == kName) name = aacChildText(cache, child, kLongestName);
        if (child.type != kData) return true;
        const NMBStringRef value = aacChildText(cache, child, kLongestNamedValue);
        if (value.isNull()) return false;
        if (ttNameIs(name.view(), "iTunSMPB"))
            readGaplessInfo(value.view(), record, state);
        else
            ttStoreNamedExtra(&record->extras, name.view(), value);
        return false;
    });
}

Walk readItem(readCache* cache, uint64_t item, const QTAtomHeader& header, audioRecord* record, ItemWalkState* state)
{
    constexpr double kFullRating = 100;
    const auto rule = std::find_if(
        std::begin(kItemRules), std::end(kItemRules), [&](const ItemRule& row) { return row.type == header.type; });
    if (rule == std::end(kItemRules)) return Walk::goOn;
    switch (rule->value) {
    case ItemValue::text: aacReadQuickTimeToNMBStringRef(cache, item, &(record->*rule->field)); return Walk::goOn;
    case ItemValue::year: return readYear(cache, item, header.size, record);
    case ItemValue::genre: state->numberedGenre = true; return readGenre(cache, item, header.size, record);
    case ItemValue::genreText: aacReadQuickTimeToNMBStringRef(cache, item, &state->genreText); return Walk::goOn;
    case ItemValue::numberOfCount: return readNumberOfCount(cache, item, header.size, *rule, record);
    case ItemValue::picture: readPictures(cache, item, header.size, record); return Walk::goOn;
    case ItemValue::rating:
        // 0 to 100 as stored, as MediaMonkey and Mp3tag write it.
        if (const std::optional<double> rating = firstNumber(cache, item, header.size);
            rating && *rating >= 0 && *rating <= kFullRating && !record->extras.rating)
            record->extras.rating = static_cast<uint8_t>(std::lround(*rating));
        return Walk::goOn;
    case ItemValue::compilation:
        if (const std::optional<double> flag = firstNumber(cache, item, header.size))
            record->extras.compilation = *flag != 0;
        return Walk::goOn;
    case ItemValue::bpm:
        if (const std::optional<double> bpm = firstNumber(cache, item, header.size); bpm && *bpm > 0)
            record->extras.bpm = *bpm;
        return Walk::goOn;
    case ItemValue::publisher: aacReadQuickTimeToNMBStringRef(cache, item, &state->publisher); return Walk::goOn;
    case ItemValue::freeform: readFreeform(cache, item, header.size, record, state); return Walk::goOn;
    }
    return Walk::goOn;
}

// Every value of the item into the list of every tag, under its type, or "----:mean:name".
void listItem(readCache* cache, uint64_t item, const QTAtomHeader& header, audioRecord* record)
{
    NMBStringRef mean, name;
    NMBStringRef key = header.type != kFreeform ? ttFourCharKey(header.type) : NMBStringRef();
    aacForEachItemChild(cache, item, header.size, [&](const ItemChild& child) {
        if (child.type == kMean) mean = aacChildText(cache, child, kLongestName);
        if (child.type == kName) name = aacChildText(cache, child, kLongestName);
        if (child.type != kData) return true;
        if (key.isNull()) {
            try {
                const std::u16string joined =
                    u"----:" + std::u16string(mean.view()) + u":" + std::u16string(name.view());
                key = NMBStringFromUTF16(joined.data(), static_cast<int32_t>(joined.size()));
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        return ttListTagItem(record, key, aacChildAsStored(cache, header.type, child));
    });
}

}  // namespace

// Items follow each other up to the end of the list; an item that cannot hold its header or
// claims more than the list holds ends the walk, as a failed read does.
void aacWalkItems(readCache* cache, const AtomSpan& ilst, audioRecord* record, uint64_t* gaplessSamples) noexcept
{
    ItemWalkState state;
    const bool allTags = rcRequest(cache).allTags;
    uint64_t position = ilst.body;
    for (uint32_t items = 0; items < kMaxItemsPerList && position < ilst.end; ++items) {
        QTAtomHeader header;
        if (aacReadAtomHeader(cache, position, &header) != noErr) break;
        if (header.size < kAtomHeaderLength || header.size > ilst.end - position) break;
        state.itemsFound = true;
        if (readItem(cache, position, header, record, &state) == Walk::stop) break;
        if (allTags) listItem(cache, position, header, record);
        position += header.size;
    }
    if (!state.numberedGenre && !state.genreText.isNull()) record->genreText = std::move(state.genreText);
    if (record->extras.label.isNull() && !state.publisher.isNull() && !state.publisher.view().empty())
        record->extras.label = std::move(state.publisher);
    if (gaplessSamples != nullptr) *gaplessSamples = state.gaplessSamples.value_or(0);
    // Lyrics fetchers store timed lines as LRC text in the lyrics item.
    if (!record->lyrics.isNull()) amdSyncedLyricsFromLrc(record->lyrics, &record->extras.syncedLyrics);
    if (state.itemsFound) record->tagKind = amdTagMP4;
}

OSErr aacReadQuickTimeToNMBStringRef(readCache* cache, uint64_t itemPosition, NMBStringRef* field) noexcept
{
    constexpr uint32_t kDataFieldsLength = 16;  // 'data' header, value type and locale
    QTAtomHeader item, data;
    OSErr result = aacReadAtomHeader(cache, itemPosition, &item);
    if (result == noErr) result = aacReadAtomHeader(cache, itemPosition + kAtomHeaderLength, &data);
    if (result != noErr) return result;
    if (data.size < kDataFieldsLength) return noErr;  // no room for a value
    const uint32_t length = data.size - kDataFieldsLength;
    // The value lies inside its item and inside the file, or it is a failed read: nothing of a
    // size that the file does not hold is allocated.
    if (item.size < kItemValueOffset || length > item.size - kItemValueOffset) return eofErr;
    const uint64_t available = rcFileSize(cache) - itemPosition;
    if (available < kItemValueOffset || length > available - kItemValueOffset) return eofErr;
    if (length > kMaxTextValueBytes) return paramErr;

    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t{length} + 2]());
    if (bytes == nullptr) return memFullErr;
    if (length > 0) {
        result = rcReadFromCache(cache, itemPosition + kItemValueOffset, length, bytes.get());
        if (result != noErr) return result;
    }
    const NMBStringRef text = NMBStringFromUTF8(bytes.get(), static_cast<int32_t>(length));
    if (text.isNull()) return memFullErr;
    if (!ttIsPlayerData(text.view())) ttJoinText(field, text);
    return noErr;
}
