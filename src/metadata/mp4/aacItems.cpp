#include "metadata/mp4/aacItems.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/genreNames.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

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

enum class ItemValue : uint8_t { text, year, genre, genreText, numberOfCount, picture };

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
};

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

// The picture is the value behind the item's first 'data' header; its bytes, not its place in the
// item, tell the format. Pictures here have no type: the first one is the cover.
void readCover(readCache* cache, uint64_t item, uint32_t itemSize, audioRecord* record)
{
    if (record->cover.bytes) return;
    constexpr uint32_t kDataFieldsLength = 16;  // 'data' header, value type and locale
    constexpr uint32_t kData = fourCharCode("data");
    QTAtomHeader data;
    if (itemSize < kItemValueOffset || aacReadAtomHeader(cache, item + kAtomHeaderLength, &data) != noErr) return;
    if (data.type != kData || data.size < kDataFieldsLength) return;
    const uint32_t length = data.size - kDataFieldsLength;
    if (length > itemSize - kItemValueOffset) return;
    amdStorePicture(record, amdReadPicture(cache, item + kItemValueOffset, length, rcRequest(cache).picture), length);
}

// What the walk keeps beside the record: a text genre counts only where no 'gnre' item is.
struct ItemWalkState {
    NMBStringRef genreText;
    bool numberedGenre = false;
    bool itemsFound = false;
};

Walk readItem(readCache* cache, uint64_t item, const QTAtomHeader& header, audioRecord* record, ItemWalkState* state)
{
    const auto rule = std::find_if(
        std::begin(kItemRules), std::end(kItemRules), [&](const ItemRule& row) { return row.type == header.type; });
    if (rule == std::end(kItemRules)) return Walk::goOn;
    switch (rule->value) {
    case ItemValue::text: aacReadQuickTimeToNMBStringRef(cache, item, &(record->*rule->field)); return Walk::goOn;
    case ItemValue::year: return readYear(cache, item, header.size, record);
    case ItemValue::genre: state->numberedGenre = true; return readGenre(cache, item, header.size, record);
    case ItemValue::genreText: aacReadQuickTimeToNMBStringRef(cache, item, &state->genreText); return Walk::goOn;
    case ItemValue::numberOfCount: return readNumberOfCount(cache, item, header.size, *rule, record);
    case ItemValue::picture: readCover(cache, item, header.size, record); return Walk::goOn;
    }
    return Walk::goOn;
}

}  // namespace

// Items follow each other up to the end of the list; an item that cannot hold its header or
// claims more than the list holds ends the walk, as a failed read does.
void aacWalkItems(readCache* cache, const AtomSpan& ilst, audioRecord* record) noexcept
{
    ItemWalkState state;
    uint64_t position = ilst.body;
    for (uint32_t items = 0; items < kMaxItemsPerList && position < ilst.end; ++items) {
        QTAtomHeader header;
        if (aacReadAtomHeader(cache, position, &header) != noErr) break;
        if (header.size < kAtomHeaderLength || header.size > ilst.end - position) break;
        state.itemsFound = true;
        if (readItem(cache, position, header, record, &state) == Walk::stop) break;
        position += header.size;
    }
    if (!state.numberedGenre && !state.genreText.isNull()) record->genreText = std::move(state.genreText);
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
