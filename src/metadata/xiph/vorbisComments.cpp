#include "metadata/xiph/vorbisComments.h"

#include "metadata/xiph/flacBlocks.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/chapterList.h"
#include "metadata/tags/cueSheet.h"
#include "metadata/tags/lrcLyrics.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

enum class Treatment : uint8_t {
    text,
    commentText,      // player data is no text a person wrote
    descriptionText,  // a comment text that counts only where there is no COMMENT
    date,
    year,
    track,
    trackTotal,
    disc,
    discTotal,
    picture,   // a FLAC picture block in base64
    coverArt,  // the picture's own bytes in base64
    cueSheet,
    encoderOptions,
    chapterStart,  // CHAPTERnnn
    chapterName,   // CHAPTERnnnNAME
    named,         // a name of ttStoreNamedExtra, or none the reader knows
};

enum class Field : uint8_t { title, artist, album, albumArtist, genre, composer, comment, lyrics, encoder, none };

struct CommentRule {
    std::string_view key;
    Treatment treatment;
    Field field;
};

constexpr CommentRule kCommentRules[] = {
    {"TITLE", Treatment::text, Field::title},
    {"ARTIST", Treatment::text, Field::artist},
    {"ALBUM", Treatment::text, Field::album},
    {"ALBUMARTIST", Treatment::text, Field::albumArtist},
    {"ALBUM ARTIST", Treatment::text, Field::albumArtist},  // foobar2000's key
    {"GENRE", Treatment::text, Field::genre},
    {"COMPOSER", Treatment::text, Field::composer},
    {"COMMENT", Treatment::commentText, Field::comment},
    {"DESCRIPTION", Treatment::descriptionText, Field::comment},
    {"LYRICS", Treatment::commentText, Field::lyrics},
    {"UNSYNCEDLYRICS", Treatment::commentText, Field::lyrics},
    {"ENCODER", Treatment::text, Field::encoder},
    {"DATE", Treatment::date, Field::none},
    {"YEAR", Treatment::year, Field::none},
    {"TRACKNUMBER", Treatment::track, Field::none},
    {"TRACKTOTAL", Treatment::trackTotal, Field::none},
    {"TOTALTRACKS", Treatment::trackTotal, Field::none},
    {"DISCNUMBER", Treatment::disc, Field::none},
    {"DISCTOTAL", Treatment::discTotal, Field::none},
    {"TOTALDISCS", Treatment::discTotal, Field::none},
    {"METADATA_BLOCK_PICTURE", Treatment::picture, Field::none},
    {"COVERART", Treatment::coverArt, Field::none},
    {"CUESHEET", Treatment::cueSheet, Field::none},
    {"ENCODER_OPTIONS", Treatment::encoderOptions, Field::none},
};

constexpr NMBStringRef audioRecord::*kFieldMembers[] = {
    &audioRecord::title,
    &audioRecord::artist,
    &audioRecord::album,
    &audioRecord::albumArtist,
    &audioRecord::genreText,
    &audioRecord::composer,
    &audioRecord::comment,
    &audioRecord::lyrics,
    &audioRecord::encoder,
};
constexpr size_t kTextFields = std::size(kFieldMembers);
// A chapter's start and name are two comments.
constexpr size_t kMostChapterParts = 2 * kMaxChapters;

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool keyEquals(std::string_view key, std::string_view upperKey)
{
    return key.size() == upperKey.size() &&
        std::equal(key.begin(), key.end(), upperKey.begin(), [](char a, char b) { return asciiUpper(a) == b; });
}

// CHAPTERnnn and CHAPTERnnnNAME: the chapter's number, and whether the key names it.
struct ChapterKey {
    uint32_t number = 0;
    bool name = false;
};

std::optional<ChapterKey> chapterKeyOf(std::string_view key)
{
    constexpr std::string_view kPrefix = "CHAPTER";
    constexpr std::string_view kName = "NAME";
    constexpr size_t kMostDigits = 4;  // writers use three
    if (key.size() <= kPrefix.size() || !keyEquals(key.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
    key.remove_prefix(kPrefix.size());
    ChapterKey chapter;
    size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') {
        if (digits == kMostDigits) return std::nullopt;
        chapter.number = chapter.number * 10 + static_cast<uint32_t>(key[digits] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    key.remove_prefix(digits);
    if (key.empty()) return chapter;
    if (!keyEquals(key, kName)) return std::nullopt;
    chapter.name = true;
    return chapter;
}

// One CHAPTERnnn or CHAPTERnnnNAME comment, matched with its partner once all are read.
struct ChapterPart {
    ChapterKey key;
    uint64_t startMs = 0;
    NMBStringRef title;
};

// What the comments gave, put into the record once all are read.
struct CommentValues {
    std::array<ttJoinedText, kTextFields> texts;
    ttJoinedText descriptions;
    uint16_t dateYear = 0;
    uint16_t yearYear = 0;
    uint16_t track = 0, trackAmount = 0, trackTotal = 0;
    uint16_t disc = 0, discAmount = 0, discTotal = 0;
    std::vector<ChapterPart> chapterParts;
    NMBStringRef cueSheet;
    NMBStringRef encoderOptions;

    void join(Field field, const NMBStringRef& value) { texts[static_cast<size_t>(field)].append(value.view()); }
};

uint16_t numberOf(const NMBStringRef& text) { return static_cast<uint16_t>(NMBStringGetIntValue(text)); }

constexpr uint8_t kNoDigit = 0xFF;
constexpr std::array<uint8_t, 256> kBase64Digits = [] {
    std::array<uint8_t, 256> digits{};
    digits.fill(kNoDigit);
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < kAlphabet.size(); ++i) digits[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return digits;
}();

// Standard base64 with optional padding; anything else in the text makes it no picture. The
// result is smaller than the text, so nothing beyond what the file holds is allocated.
Handle decodeBase64(const uint8_t* text, size_t count)
{
    while (count > 0 && text[count - 1] == '=') --count;
    if (count % 4 == 1) return std::nullopt;
    Handle out = NewHandleClear(count / 4 * 3 + (count % 4 == 0 ? 0 : count % 4 - 1));
    if (!out) return std::nullopt;
    uint8_t* written = out->data();
    size_t i = 0;
    // Four digits give three bytes; a short group at the end gives one or two.
    for (; count - i >= 4; i += 4) {
        const uint32_t a = kBase64Digits[text[i]], b = kBase64Digits[text[i + 1]], c = kBase64Digits[text[i + 2]],
                       d = kBase64Digits[text[i + 3]];
        if ((a | b | c | d) > 63) return std::nullopt;  // kNoDigit in any of them
        const uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        *written++ = static_cast<uint8_t>(bits >> 16);
        *written++ = static_cast<uint8_t>(bits >> 8);
        *written++ = static_cast<uint8_t>(bits);
    }
    uint32_t bits = 0;
    int held = 0;
    for (; i < count; ++i) {
        const uint32_t digit = kBase64Digits[text[i]];
        if (digit == kNoDigit) return std::nullopt;
        bits = bits << 6 | digit;
        held += 6;
        if (held >= 8) {
            held -= 8;
            *written++ = static_cast<uint8_t>(bits >> held);
        }
    }
    return out;
}

// Base64 text whose bytes are decoded where they are asked for, so that a picture's head costs
// no more than its head.
// A gap of bytes left out of the text may follow its head: a read that reaches into it fails and
// says so in *touched.
class Base64Text {
public:
    Base64Text(const uint8_t* text, size_t count, size_t gapAt = 0, size_t gapLength = 0, bool* touched = nullptr)
        : text_(text), gapAt_(gapAt), gapLength_(gapLength), touched_(touched)
    {
        while (count > 0 && text[count - 1] == '=') --count;
        held_ = count;
        count_ = count + gapLength;
    }

    // What decoding the whole text checks: its length and that every byte is a digit.
    bool valid() const
    {
        if (count_ % 4 == 1) return false;
        // One look-up a byte and no early exit: digits are below 64, and a byte of none sets the
        // high bits.
        uint8_t seen = 0;
        for (size_t i = 0; i < held_; ++i) seen |= kBase64Digits[text_[i]];
        return seen < 64;
    }

    uint64_t decodedSize() const { return count_ / 4 * 3 + (count_ % 4 == 0 ? 0 : count_ % 4 - 1); }
    // The decoded bytes from the start that lie wholly before the gap.
    uint64_t bytesBeforeGap() const { return gapLength_ == 0 ? decodedSize() : gapAt_ / 4 * 3; }

    // count decoded bytes at offset; false when the text holds fewer.
    bool read(uint64_t offset, uint64_t count, uint8_t* out) const
    {
        if (offset > decodedSize() || count > decodedSize() - offset) return false;
        if (count == 0) return true;
        const uint64_t firstGroup = offset / 3;
        const uint64_t endGroup = (offset + count + 2) / 3;
        const uint64_t end = std::min<uint64_t>(count_, endGroup * 4);
        uint64_t start = firstGroup * 4;
        if (gapLength_ != 0 && start < gapAt_ + gapLength_ && end > gapAt_) {
            if (touched_ != nullptr) *touched_ = true;
            return false;
        }
        if (gapLength_ != 0 && start >= gapAt_) start -= gapLength_;
        const Handle groups = decodeBase64(text_ + start, static_cast<size_t>(end - firstGroup * 4));
        if (!groups) return false;
        std::memcpy(out, groups->data() + (offset - firstGroup * 3), static_cast<size_t>(count));
        return true;
    }

private:
    const uint8_t* text_;
    size_t gapAt_;
    size_t gapLength_;
    bool* touched_;
    size_t held_ = 0;
    size_t count_ = 0;  // with the gap
};

// Where bytes are missing from a comment's value.
struct ValueGap {
    size_t at = 0;
    size_t length = 0;
};

// The head of a picture whose size bytes lie at offset, grown as amdKeepWantedPart grows it.
Handle pictureHeadOf(const Base64Text& text, uint64_t offset, uint64_t size)
{
    uint64_t length = std::min<uint64_t>(size, kPictureHeadBytes);
    for (;;) {
        Handle head = NewHandleClear(static_cast<size_t>(length));
        if (!head || !text.read(offset, length, head->data())) return std::nullopt;
        const uint64_t needed = amdPictureHeadLength(head->data(), head->size(), size);
        if (needed <= length) return head;
        length = std::min<uint64_t>(size, needed + kPictureHeadBytes);
    }
}

// The first bytes of a picture at offset, up to a head's worth, that the text holds before any
// gap: what the list of every picture takes its pixel size from, at no further cost.
Handle listHeadOf(const Base64Text& text, uint64_t offset, uint64_t size)
{
    uint64_t length = std::min<uint64_t>(size, kPictureHeadBytes);
    const uint64_t held = text.bytesBeforeGap();
    if (held < offset || held - offset < length) length = held > offset ? held - offset : 0;
    Handle head = NewHandleClear(static_cast<size_t>(length));
    if (!head || !text.read(offset, length, head->data())) return std::nullopt;
    return head;
}

// The cover's bytes at offset: its head, or, where the whole value is the picture, all of them,
// as the caller asked. A read that needs bytes of the gap fails and says so in the choice, so that
// the caller reads the value whole.
Handle coverOf(const uint8_t* text, size_t count, const ValueGap& gap, uint64_t offset, uint64_t size,
    vorbisPictureChoice* pictures)
{
    if (pictures->wanted == amdPictureHead) {
        const Base64Text touching(text, count, gap.at, gap.length, &pictures->gapTouched);
        return pictureHeadOf(touching, offset, size);
    }
    if (gap.length != 0) {
        pictures->gapTouched = true;
        return std::nullopt;
    }
    return offset == 0 ? decodeBase64(text, count) : std::nullopt;
}

void readPictureBlock(
    const uint8_t* text, size_t count, const ValueGap& gap, audioRecord* record, vorbisPictureChoice* pictures)
{
    // Read whole, the block is decoded in one pass, which also checks it, as a FLAC block is read.
    if (pictures->wanted == amdPictureWhole && gap.length == 0) {
        const Handle decoded = decodeBase64(text, count);
        if (decoded) flacStorePictureBlock(decoded->data(), decoded->size(), record, pictures);
        return;
    }
    const Base64Text block(text, count, gap.at, gap.length);
    if (!block.valid()) return;
    const auto read = [&](uint64_t offset, uint32_t n, uint8_t* out) { return block.read(offset, n, out); };
    flacPictureLayout layout;
    flacPictureTexts texts;
    if (!flacReadPictureLayout(block.decodedSize(), read, &layout) || !flacReadPictureTexts(layout, read, &texts)) {
        // Fields in the bytes stepped over: only a read of them all tells what the picture is.
        if (gap.length != 0) pictures->gapTouched = true;
        return;
    }
    Handle cover;
    if (vorbisWantsPicture(*pictures, layout.type) && layout.dataLength > 0)
        cover = coverOf(text, count, gap, layout.dataOffset, layout.dataLength, pictures);
    const Handle head = cover ? std::nullopt : listHeadOf(block, layout.dataOffset, layout.dataLength);
    const Handle& shown = cover ? cover : head;
    flacListPicture(layout, texts, shown ? std::span<const uint8_t>(*shown) : std::span<const uint8_t>(), record);
    if (cover) vorbisStorePicture(record, pictures, layout.type, std::move(cover), layout.dataLength);
}

void readCoverArt(
    const uint8_t* text, size_t count, const ValueGap& gap, audioRecord* record, vorbisPictureChoice* pictures)
{
    constexpr uint8_t kOtherPicture = 0;  // the old key says nothing of what the picture shows
    const Base64Text picture(text, count, gap.at, gap.length);
    if (picture.decodedSize() == 0) return;
    const uint64_t size = picture.decodedSize();
    const bool wanted = vorbisWantsPicture(*pictures, kOtherPicture);
    // The cover read whole is checked as it is decoded.
    if ((!wanted || pictures->wanted != amdPictureWhole) && !picture.valid()) return;
    Handle cover;
    if (wanted) {
        cover = coverOf(text, count, gap, 0, size, pictures);
        if (!cover && pictures->wanted == amdPictureWhole) return;
    }
    const Handle head = cover ? std::nullopt : listHeadOf(picture, 0, size);
    const Handle& shown = cover ? cover : head;
    amdListPicture(
        record, kOtherPicture, {}, shown ? std::span<const uint8_t>(*shown) : std::span<const uint8_t>(), size);
    if (cover) vorbisStorePicture(record, pictures, kOtherPicture, std::move(cover), size);
}

// A key of ASCII letters, as the format asks, widened for the names of every tag kind; a longer
// key than any of them is none.
void storeNamed(std::string_view key, const NMBStringRef& value, audioRecord* record)
{
    constexpr size_t kLongestName = 64;
    char16_t name[kLongestName];
    if (key.size() > kLongestName) return;
    std::transform(key.begin(), key.end(), name, [](char c) { return static_cast<char16_t>(static_cast<uint8_t>(c)); });
    ttStoreNamedExtra(&record->extras, std::u16string_view(name, key.size()), value);
}

// How a key is read: by the table, as a chapter's, or as a named field's.
Treatment treatmentOf(std::string_view key, Field* field, ChapterKey* chapter)
{
    const auto rule = std::find_if(std::begin(kCommentRules), std::end(kCommentRules),
        [&](const CommentRule& row) { return keyEquals(key, row.key); });
    *field = rule != std::end(kCommentRules) ? rule->field : Field::none;
    if (rule != std::end(kCommentRules)) return rule->treatment;
    if (const std::optional<ChapterKey> found = chapterKeyOf(key)) {
        *chapter = *found;
        return found->name ? Treatment::chapterName : Treatment::chapterStart;
    }
    return Treatment::named;
}

// gap is into the comment, and lies behind its key.
void readComment(const uint8_t* comment, size_t length, const ValueGap& gap, CommentValues* values, audioRecord* record,
    vorbisPictureChoice* pictures)
{
    const auto* equals = static_cast<const uint8_t*>(std::memchr(comment, '=', length));
    if (equals == nullptr) return;
    const std::string_view key(reinterpret_cast<const char*>(comment), static_cast<size_t>(equals - comment));
    Field field = Field::none;
    ChapterKey chapter;
    const Treatment treatment = treatmentOf(key, &field, &chapter);
    const uint8_t* value = equals + 1;
    const size_t valueLength = length - key.size() - 1;
    const bool gapInKey = gap.length != 0 && gap.at <= key.size();
    const ValueGap valueGap{gap.length != 0 && !gapInKey ? gap.at - key.size() - 1 : 0, gap.length};
    if (gapInKey) {
        pictures->gapTouched = true;
        return;
    }
    if (treatment == Treatment::picture || treatment == Treatment::coverArt) {
        if (pictures->allTags) {
            const Base64Text text(value, valueLength, valueGap.at, valueGap.length);
            ttListBinaryTagItem(record, key, text.decodedSize());
        }
        if (treatment == Treatment::picture) return readPictureBlock(value, valueLength, valueGap, record, pictures);
        return readCoverArt(value, valueLength, valueGap, record, pictures);
    }
    if (gap.length != 0) {
        pictures->gapTouched = true;
        return;
    }

    const NMBStringRef text =
        NMBStringFromUTF8(reinterpret_cast<const char*>(value), static_cast<int32_t>(valueLength));
    if (text.isNull()) return;
    if (pictures->allTags) ttListTagItem(record, key, text);
    switch (treatment) {
    case Treatment::commentText:
        if (ttIsPlayerData(text.view())) return;
        values->join(field, text);
        return;
    case Treatment::descriptionText:
        if (!ttIsPlayerData(text.view())) values->descriptions.append(text.view());
        return;
    case Treatment::text: values->join(field, text); return;
    case Treatment::date:
        if (values->dateYear == 0) values->dateYear = ttYearOfDate(text);
        return;
    case Treatment::year:
        if (values->yearYear == 0) values->yearYear = ttYearOfDate(text);
        return;
    case Treatment::track:
        if (values->track == 0) ttDecodeNumberPair(text, &values->track, &values->trackAmount);
        return;
    case Treatment::trackTotal:
        if (values->trackTotal == 0) values->trackTotal = numberOf(text);
        return;
    case Treatment::disc:
        if (values->disc == 0) ttDecodeNumberPair(text, &values->disc, &values->discAmount);
        return;
    case Treatment::discTotal:
        if (values->discTotal == 0) values->discTotal = numberOf(text);
        return;
    case Treatment::cueSheet:
        if (values->cueSheet.isNull()) values->cueSheet = text;
        return;
    case Treatment::encoderOptions:
        if (values->encoderOptions.isNull() && !text.view().empty()) values->encoderOptions = text;
        return;
    case Treatment::chapterStart:
        if (const std::optional<uint64_t> start = amdChapterTimeOfText(text.view()))
            amdAppendCapped(&values->chapterParts, ChapterPart{chapter, *start, {}}, kMostChapterParts);
        return;
    case Treatment::chapterName:
        amdAppendCapped(&values->chapterParts, ChapterPart{chapter, 0, text}, kMostChapterParts);
        return;
    case Treatment::named: storeNamed(key, text, record); return;
    case Treatment::picture:
    case Treatment::coverArt: return;
    }
}

// CHAPTERnnn comments in the order of their numbers, each named by its CHAPTERnnnNAME; of a number
// given twice, the first.
std::vector<recordChapter> chaptersOf(std::vector<ChapterPart>& parts)
{
    std::vector<recordChapter> chapters;
    std::stable_sort(parts.begin(), parts.end(), [](const ChapterPart& a, const ChapterPart& b) {
        return a.key.number != b.key.number ? a.key.number < b.key.number : !a.key.name && b.key.name;
    });
    for (size_t i = 0; i < parts.size();) {
        const uint32_t number = parts[i].key.number;
        std::optional<uint64_t> start;
        NMBStringRef title;
        for (; i < parts.size() && parts[i].key.number == number; ++i) {
            if (!parts[i].key.name && !start) start = parts[i].startMs;
            if (parts[i].key.name && title.isNull()) title = parts[i].title;
        }
        if (start) amdAppendCapped(&chapters, recordChapter{*start, std::nullopt, std::move(title)}, kMaxChapters);
    }
    return chapters;
}

void storeValues(CommentValues& values, const NMBStringRef& vendor, audioRecord* record, vorbisPictureChoice* state)
{
    for (size_t i = 0; i < kTextFields; ++i) {
        if (values.texts[i].holdsValue()) record->*kFieldMembers[i] = values.texts[i].string();
    }
    if (!values.texts[static_cast<size_t>(Field::comment)].holdsValue() && values.descriptions.holdsValue())
        record->comment = values.descriptions.string();
    // The encoder a person named wins over the library's own name.
    NMBStringRef& encoder = record->encoder;
    const bool encoderNamed = !encoder.isNull();
    if (encoder.isNull() && NMBStringGetLength(vendor) > 0) encoder = vendor;
    NMBStringRef& settings = record->extras.encoderSettings;
    if (settings.isNull()) settings = encoderNamed ? values.encoderOptions : vendor;
    if (settings.view().empty()) settings = nullptr;
    try {
        std::vector<recordChapter> chapters = chaptersOf(values.chapterParts);
        if (!chapters.empty()) {
            record->extras.chapters = std::move(chapters);
            state->chaptersFromCueSheet = false;
        } else if (!values.cueSheet.isNull() && amdCueSheetChapters(values.cueSheet.view(), &record->extras.chapters)) {
            state->chaptersFromCueSheet = true;
        }
        // The stream's reader gives the last one its end, once it knows the length.
        amdCloseChapters(&record->extras.chapters, 0);
    } catch (const std::bad_alloc&) {
        // The chapters are left out; the rest stands.
    }
    record->year = values.dateYear != 0 ? values.dateYear : values.yearYear;
    record->track = values.track;
    record->trackCount = values.trackAmount != 0 ? values.trackAmount : values.trackTotal;
    record->disc = values.disc;
    record->discCount = values.discAmount != 0 ? values.discAmount : values.discTotal;
    if (!record->lyrics.isNull() && record->extras.syncedLyrics.empty())
        amdSyncedLyricsFromLrc(record->lyrics, &record->extras.syncedLyrics);
    record->tagKind = amdTagVorbisComment;
}

}  // namespace

bool vorbisWantsPicture(const vorbisPictureChoice& choice, uint32_t pictureType) noexcept
{
    if (choice.wanted == amdPictureNone) return false;
    return amdPictureIsWanted({choice.stored, choice.front}, pictureType);
}

bool vorbisStorePicture(
    audioRecord* record, vorbisPictureChoice* choice, uint32_t pictureType, Handle&& bytes, uint64_t size) noexcept
{
    if (!bytes || !vorbisWantsPicture(*choice, pictureType) || !amdStorePicture(record, std::move(bytes), size))
        return false;
    choice->stored = true;
    choice->front = pictureType == kFlacPictureFrontCover;
    return true;
}

bool vorbisReadComments(const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept
{
    if (bytes == nullptr || record == nullptr || pictures == nullptr || count < 4) return false;
    const uint32_t vendorLength = littleEndian32(bytes);
    if (vendorLength > count - 4) return false;
    const NMBStringRef vendor =
        NMBStringFromUTF8(reinterpret_cast<const char*>(bytes + 4), static_cast<int32_t>(vendorLength));
    size_t at = 4 + size_t{vendorLength};
    CommentValues values;
    if (count - at >= 4) {
        const uint32_t claimed = littleEndian32(bytes + at);
        at += 4;
        const uint32_t comments = std::min(claimed, kMaxVorbisComments);
        for (uint32_t i = 0; i < comments && count - at >= 4; ++i) {
            uint32_t length = littleEndian32(bytes + at);
            at += 4;
            ValueGap gap;
            const size_t gapLength = pictures->gapLength;
            if (gapLength != 0 && pictures->gapAt >= at && length >= gapLength &&
                pictures->gapAt - at <= length - gapLength) {
                gap = {pictures->gapAt - at, gapLength};
                length -= static_cast<uint32_t>(gapLength);
            }
            if (length > count - at) break;
            if (length + gap.length <= kMaxVorbisCommentLength)
                readComment(bytes + at, length, gap, &values, record, pictures);
            at += length;
        }
    }
    storeValues(values, vendor, record, pictures);
    return true;
}
