#include "metadata/aacTags.h"

#include "foundation/byteOrder.h"
#include "metadata/aacAtoms.h"
#include "metadata/aacDescriptors.h"
#include "metadata/aacMovie.h"
#include "metadata/aacSampleEntries.h"
#include "metadata/cachedFileRead.h"
#include "metadata/genreNames.h"
#include "metadata/mp3tags.h"
#include "metadata/pictureFormats.h"
#include "metadata/playerData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace {

// Taggers write a few dozen items; the cap also bounds how often one field is joined.
constexpr uint32_t kMaxItemsPerList = 1024;
// A tag text is a line or a page; a value beyond this is taken for a damaged size.
constexpr uint32_t kMaxTextValueBytes = 16 << 20;
// Joining stops here, so that many items feeding one field cannot copy without end.
constexpr size_t kMaxJoinedTextUnits = 1 << 20;

// Item types that begin with the copyright sign, the single byte 0xA9.
constexpr uint32_t signCode(const char (&rest)[4]) noexcept
{
    return uint32_t{0xA9} << 24 | uint32_t{static_cast<unsigned char>(rest[0])} << 16 |
        uint32_t{static_cast<unsigned char>(rest[1])} << 8 | uint32_t{static_cast<unsigned char>(rest[2])};
}

bool isPlayerData(const NMBStringRef& text)
{
    return std::any_of(kPlayerDataMarks.begin(), kPlayerDataMarks.end(),
        [&](std::string_view mark) { return NMBStringBeginsWithCString(text, mark.data(), 0); });
}

void joinText(NMBStringRef* field, const NMBStringRef& text)
{
    if (field->isNull()) {
        *field = text;
        return;
    }
    const std::u16string_view old = field->view();
    const std::u16string_view more = text.view();
    if (more.size() >= kMaxJoinedTextUnits || old.size() > kMaxJoinedTextUnits - 1 - more.size()) return;
    try {
        std::u16string joined;
        joined.reserve(old.size() + 1 + more.size());
        joined.append(old).append(1, u' ').append(more);
        NMBStringRef result = NMBStringRef::fromUnits(std::move(joined));
        if (!result.isNull()) *field = std::move(result);
    } catch (const std::bad_alloc&) {
        // Keeps what the field held.
    }
}

enum class ItemValue : uint8_t { text, year, genre, genreText, track, picture };

struct ItemRule {
    uint32_t type;
    ItemValue value;
    NMBStringRef audioTags::*field;  // text items only
};

constexpr ItemRule kItemRules[] = {
    {signCode("nam"), ItemValue::text, &audioTags::mp3SongTitleString},
    {signCode("ART"), ItemValue::text, &audioTags::mp3ArtistString},
    {signCode("alb"), ItemValue::text, &audioTags::mp3AlbumString},
    {signCode("wrt"), ItemValue::text, &audioTags::mp3ComposerString},
    {signCode("cmt"), ItemValue::text, &audioTags::mp3CommentString},
    {signCode("lyr"), ItemValue::text, &audioTags::mp3LyricsString},
    {fourCharCode("desc"), ItemValue::text, &audioTags::mp3LyricsString},
    {signCode("too"), ItemValue::text, &audioTags::mp3EncoderAppString},
    {signCode("day"), ItemValue::year, nullptr},
    {fourCharCode("gnre"), ItemValue::genre, nullptr},
    {signCode("gen"), ItemValue::genreText, nullptr},
    {fourCharCode("trkn"), ItemValue::track, nullptr},
    {fourCharCode("covr"), ItemValue::picture, nullptr},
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

Walk readYear(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    uint8_t digits[4];
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, 4, digits);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    // The characters are not tested for being digits, so letters give a number of their codes.
    int32_t year = 0;
    for (const uint8_t digit : digits) year = year * 10 + (static_cast<int8_t>(digit) - '0');
    record->mp3Year = static_cast<uint16_t>(year);
    return Walk::goOn;
}

Walk readGenre(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    uint8_t code[2];
    const ValueRead read = readItemValue(cache, item, itemSize, kItemValueOffset, 2, code);
    if (read != ValueRead::read) return read == ValueRead::failed ? Walk::stop : Walk::goOn;
    const uint16_t genre = bigEndian16(code);
    record->mp3Genre = static_cast<int16_t>(genre);
    record->mp3Genre2String = mp3LoadGenreString(genre);
    return Walk::goOn;
}

Walk readTrack(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    constexpr uint32_t kTrackOffset = 26;
    constexpr uint32_t kAmountOffset = 28;
    uint8_t number[2];
    if (readItemValue(cache, item, itemSize, kTrackOffset, 2, number) == ValueRead::read)
        record->mp3TheTrack = bigEndian16(number);
    const ValueRead read = readItemValue(cache, item, itemSize, kAmountOffset, 2, number);
    if (read == ValueRead::read) record->mp3TrackAmount = bigEndian16(number);
    return read == ValueRead::failed ? Walk::stop : Walk::goOn;
}

// The picture is the value behind the item's first 'data' header; its bytes, not its place in the
// item, tell the format.
void readCover(readCache* cache, uint64_t item, uint32_t itemSize, audioTags* record)
{
    constexpr uint32_t kDataFieldsLength = 16;  // 'data' header, value type and locale
    constexpr uint32_t kData = fourCharCode("data");
    QTAtomHeader data;
    if (itemSize < kItemValueOffset || aacReadAtomHeader(cache, item + kAtomHeaderLength, &data) != noErr) return;
    if (data.type != kData || data.size < kDataFieldsLength) return;
    const uint32_t length = data.size - kDataFieldsLength;
    if (length > itemSize - kItemValueOffset) return;
    Handle picture = amdReadPicture(cache, item + kItemValueOffset, length, record->mp3CoverArtWanted);
    if (!picture) return;
    const uint32_t type = amdPictureTypeOfSignature(picture->data(), picture->size());
    if (type == 0) return;
    DisposeHandle(record->mp3CoverArt);
    record->mp3CoverArt = std::move(picture);
    record->mp3CoverArtType = type;
    record->mp3CoverArtSize = length;
}

// What the walk keeps beside the record: a text genre counts only where no 'gnre' item is.
struct ItemWalkState {
    NMBStringRef genreText;
    bool numberedGenre = false;
    bool itemsFound = false;
};

Walk readItem(readCache* cache, uint64_t item, const QTAtomHeader& header, audioTags* record, ItemWalkState* state)
{
    const auto rule = std::find_if(
        std::begin(kItemRules), std::end(kItemRules), [&](const ItemRule& row) { return row.type == header.type; });
    if (rule == std::end(kItemRules)) return Walk::goOn;
    switch (rule->value) {
    case ItemValue::text: aacReadQuickTimeToNMBStringRef(cache, item, &(record->*rule->field)); return Walk::goOn;
    case ItemValue::year: return readYear(cache, item, header.size, record);
    case ItemValue::genre: state->numberedGenre = true; return readGenre(cache, item, header.size, record);
    case ItemValue::genreText: aacReadQuickTimeToNMBStringRef(cache, item, &state->genreText); return Walk::goOn;
    case ItemValue::track: return readTrack(cache, item, header.size, record);
    case ItemValue::picture: readCover(cache, item, header.size, record); return Walk::goOn;
    }
    return Walk::goOn;
}

// --- Item list

// Items follow each other up to the end of the list; an item that cannot hold its header or
// claims more than the list holds ends the walk, as a failed read does.
void aacWalkItems(readCache* cache, const AtomSpan& ilst, audioTags* record)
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
    if (!state.numberedGenre && !state.genreText.isNull()) record->mp3Genre2String = std::move(state.genreText);
    if (state.itemsFound) record->mp3TagVersion = amdTagMP4;
}

// --- ADTS streams

__extension__ using WideUnsigned = unsigned __int128;

constexpr uint32_t kAdtsHeaderLength = 7;
constexpr uint32_t kSamplesPerRawBlock = 1024;
// The frames are counted over this much of the stream; the rest is scaled by its size.
constexpr uint64_t kAdtsCountedBytes = 1 << 20;
constexpr uint32_t kId3v1TagLength = 128;

struct AdtsHeader {
    uint32_t frequencyIndex = 0;
    uint8_t channelConfiguration = 0;
    uint32_t frameLength = 0;
    uint32_t rawBlocks = 0;
};

// Sync 0xFFF, layer 0, a sampling-frequency index with a rate, and a length that holds the header.
bool parseAdtsHeader(const uint8_t* b, AdtsHeader* header)
{
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return false;
    header->frequencyIndex = (uint32_t{b[2]} >> 2) & 0x0Fu;
    if (kAacFrequencies[header->frequencyIndex] == 0) return false;
    header->channelConfiguration = static_cast<uint8_t>((b[2] & 0x01) << 2 | b[3] >> 6);
    header->frameLength = (uint32_t{b[3]} & 0x03u) << 11 | uint32_t{b[4]} << 3 | uint32_t{b[5]} >> 5;
    header->rawBlocks = (uint32_t{b[6]} & 0x03u) + 1;
    return header->frameLength >= kAdtsHeaderLength;
}

bool readAdtsHeader(readCache* cache, uint64_t position, AdtsHeader* header)
{
    uint8_t bytes[kAdtsHeaderLength];
    if (position > cache->fileSize || cache->fileSize - position < kAdtsHeaderLength) return false;
    return rcReadFromCache(cache, position, kAdtsHeaderLength, bytes) == noErr && parseAdtsHeader(bytes, header);
}

bool endsWithId3v1(readCache* cache, uint64_t streamStart)
{
    uint8_t tag[3];
    const uint64_t fileSize = cache->fileSize;
    return fileSize - streamStart >= kId3v1TagLength &&
        rcReadFromCache(cache, fileSize - kId3v1TagLength, sizeof tag, tag) == noErr && std::memcmp(tag, "TAG", 3) == 0;
}

bool aacReadAdtsStream(readCache* cache, audioTags* record)
{
    constexpr uint64_t kBitsPerKbit = 1000;
    uint64_t start = 0;
    uint8_t magic[3];
    if (rcReadFromCache(cache, 0, sizeof magic, magic) == noErr && std::memcmp(magic, "ID3", 3) == 0) {
        mp3ReadV2Tags(record, &start, cache);
        if (start >= cache->fileSize) return false;
    }
    AdtsHeader first;
    if (!readAdtsHeader(cache, start, &first)) return false;
    uint64_t streamEnd = cache->fileSize;
    if (endsWithId3v1(cache, start)) streamEnd -= kId3v1TagLength;
    // Confirmed like an MPEG frame: a second header at the first one's length, or the end.
    const uint64_t second = start + first.frameLength;
    AdtsHeader next;
    if (second != streamEnd && !(readAdtsHeader(cache, second, &next) && next.frequencyIndex == first.frequencyIndex))
        return false;

    uint64_t blocks = 0;
    uint64_t position = start;
    bool cutShort = false;
    AdtsHeader frame = first;
    while (true) {
        if (frame.frameLength > streamEnd - position) {
            cutShort = true;  // a frame cut by the end of the file
            break;
        }
        blocks += frame.rawBlocks;
        position += frame.frameLength;
        if (position - start >= kAdtsCountedBytes || position == streamEnd) break;
        if (!readAdtsHeader(cache, position, &frame) || frame.frequencyIndex != first.frequencyIndex) {
            cutShort = true;
            break;
        }
    }
    const uint64_t counted = position - start;
    const uint64_t soundBytes = cutShort ? counted : streamEnd - start;
    if (counted == 0) return false;
    const uint32_t rate = kAacFrequencies[first.frequencyIndex];
    const WideUnsigned samples = static_cast<WideUnsigned>(blocks) * kSamplesPerRawBlock * soundBytes / counted;
    record->mp3SamplingRate = rate;
    record->mp3ChannelMode = amdChannelModeOfCount(aacChannelsOfConfiguration(first.channelConfiguration));
    record->mp3SongLen = static_cast<uint32_t>(std::min<WideUnsigned>(samples / rate, UINT32_MAX));
    if (samples != 0) {
        const WideUnsigned bitsPerSecond = static_cast<WideUnsigned>(soundBytes) * 8 * rate;
        const WideUnsigned kbits = (bitsPerSecond + samples * kBitsPerKbit / 2) / (samples * kBitsPerKbit);
        record->mp3BitRate = static_cast<uint32_t>(std::min<WideUnsigned>(kbits, UINT32_MAX));
    }
    return true;
}

// --- The file

constexpr uint32_t kFtyp = fourCharCode("ftyp");
constexpr uint32_t kMoov = fourCharCode("moov");
constexpr uint32_t kMvhd = fourCharCode("mvhd");
constexpr uint32_t kUdta = fourCharCode("udta");
constexpr uint32_t kIlst = fourCharCode("ilst");
// 'meta' is taken to be the first child of 'udta': its header, then its version and flags.
constexpr uint64_t kMetaHeaderAndVersion = 12;

bool readMovie(readCache* cache, audioTags* record)
{
    QTAtomHeader header;
    AtomSpan ftyp, moov, mvhd, ilst;
    if (!aacAtomAt(cache, 0, cache->fileSize, &header, &ftyp) || header.type != kFtyp) return false;
    const AtomSpan behindFileType{0, ftyp.end, cache->fileSize};
    if (!aacFindChild(cache, behindFileType, kMoov, &moov) || !aacFindChild(cache, moov, kMvhd, &mvhd)) return false;
    MovieTimes times;
    if (!aacReadMovieTimes(cache, mvhd, &times)) return false;
    record->mp3SongLen = aacWholeSeconds(times);
    record->mp3BitRate = record->mp3SongLen == 0 ? 0 : aacBitRateEstimate(aacSoundBytes(cache, mvhd), times);

    aacReadFirstSoundTrack(cache, moov, record);

    // A file that nobody tagged has no 'udta', 'meta' or 'ilst': it is read, with no tags.
    const AtomSpan behindMovieHeader{moov.start, mvhd.end, moov.end};
    AtomSpan udta;
    if (!aacFindChild(cache, behindMovieHeader, kUdta, &udta)) return true;
    const AtomSpan behindMetaHeader{udta.start, udta.body + kMetaHeaderAndVersion, udta.end};
    if (aacFindChild(cache, behindMetaHeader, kIlst, &ilst)) aacWalkItems(cache, ilst, record);
    return true;
}

}  // namespace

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
    const uint64_t available = cache->fileSize - itemPosition;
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
    if (!isPlayerData(text)) joinText(field, text);
    return noErr;
}

bool aacGetFileInfo(const NMBStringRef& path, audioTags* record) noexcept
{
    if (record == nullptr) return false;
    // Set before anything can fail: no reader determined the channels yet.
    record->mp3ChannelMode = kChannelModeUnknown;
    return amdReadThroughCache(path, record, [&](readCache* cache) {
        QTAtomHeader first;
        const bool movie = aacReadAtomHeader(cache, 0, &first) == noErr && first.type == kFtyp;
        return movie ? readMovie(cache, record) : aacReadAdtsStream(cache, record);
    });
}
