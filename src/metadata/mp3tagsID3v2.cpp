// ID3v2 tags: the frame walk, the text decoding, track texts and genre names.

#include "metadata/byteOrder.h"
#include "metadata/mp3tags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int16_t kGenreTable = 513;
constexpr int32_t kLastGenreCode = 125;

constexpr uint32_t kTagHeaderLength = 10;
constexpr uint32_t kFrameHeaderLength22 = 6;
constexpr uint32_t kFrameHeaderLength23 = 10;
constexpr uint8_t kExtendedHeaderFlag = 0x40;
constexpr uint32_t kExtendedHeaderSizeLength = 4;
constexpr uint32_t kLanguageLength = 3;

// Comment frames that hold player data rather than words; any case, in description or text.
constexpr std::array<std::string_view, 4> kPlayerDataMarks{"iTunNORM", "iTunes_CDDB", "iTunSMPB", "iTunPGAP"};

enum class Treatment : uint8_t {
    text,
    languageText,   // "COMM", "USLT": language and description before the text
    track,          // "n/m" into the two numbers
    year,           // the integer value of the text
    recordingTime,  // ID3v2.4 "TDRC": the year from its leading four digits
    picture,
};

struct FrameKind {
    std::string_view id22;  // the ID3v2.2 identifier, or empty when there is none
    std::string_view id23;  // the ID3v2.3 and 2.4 identifier
    NMBStringRef audioTags::*field;
    Treatment treatment;
    bool onlyInVersion4 = false;
};

const std::array<FrameKind, 13> kFrameKinds{{
    {"TT2", "TIT2", &audioTags::mp3SongTitleString, Treatment::text},
    {"TP1", "TPE1", &audioTags::mp3ArtistString, Treatment::text},
    {"TAL", "TALB", &audioTags::mp3AlbumString, Treatment::text},
    {"TCM", "TCOM", &audioTags::mp3ComposerString, Treatment::text},
    {"TEN", "TENC", &audioTags::mp3EncoderAppString, Treatment::text},
    {"TCO", "TCON", &audioTags::mp3Genre2String, Treatment::text},
    {"COM", "COMM", &audioTags::mp3CommentString, Treatment::languageText},
    {"ULT", "USLT", &audioTags::mp3LyricsString, Treatment::languageText},
    {"TDS", "YTDS", &audioTags::mp3LyricsString, Treatment::text},
    {"TRK", "TRCK", nullptr, Treatment::track},
    {"TYE", "TYER", nullptr, Treatment::year},
    {"PIC", "APIC", nullptr, Treatment::picture},
    {"", "TDRC", nullptr, Treatment::recordingTime, true},
}};

uint32_t synchsafe32(const uint8_t* b)
{
    // The bytes as they are: a top bit that should be clear still counts.
    return (uint32_t{b[0]} << 21) + (uint32_t{b[1]} << 14) + (uint32_t{b[2]} << 7) + uint32_t{b[3]};
}

// How one tag's frame headers read.
struct FrameLayout {
    uint8_t major = 3;
    uint32_t headerLength = kFrameHeaderLength23;
    bool synchsafeSizes = false;

    uint32_t sizeOf(const uint8_t* header) const
    {
        if (headerLength == kFrameHeaderLength22) return bigEndian24(header + 3);
        return synchsafeSizes ? synchsafe32(header + 4) : bigEndian32(header + 4);
    }
    bool identifierIsEmpty(const uint8_t* header) const
    {
        if (headerLength == kFrameHeaderLength22) return header[0] == 0;
        return header[0] == 0 && header[1] == 0 && header[2] == 0 && header[3] == 0;
    }
    std::string_view identifierOf(const uint8_t* header) const
    {
        return {reinterpret_cast<const char*>(header), headerLength == kFrameHeaderLength22 ? 3u : 4u};
    }
};

const FrameKind* frameKindOf(const FrameLayout& layout, const uint8_t* header)
{
    const std::string_view identifier = layout.identifierOf(header);
    for (const FrameKind& kind : kFrameKinds) {
        if (kind.onlyInVersion4 && layout.major != 4) continue;
        const std::string_view known = layout.headerLength == kFrameHeaderLength22 ? kind.id22 : kind.id23;
        if (!known.empty() && known == identifier) return &kind;
    }
    return nullptr;
}

bool isIdentifierCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Some writers put plain sizes into 2.4 tags: whether reading the sizes one way steps from frame header to frame header
// (or into padding) through the whole tag. The end of the file disproves no reading.
bool sizesWalkTheTag(readCache* cache, uint64_t frame, uint64_t tagEnd, bool synchsafeSizes)
{
    const FrameLayout layout{4, kFrameHeaderLength23, synchsafeSizes};
    while (frame < tagEnd) {
        uint8_t header[kFrameHeaderLength23];
        if (tagEnd - frame < kFrameHeaderLength23) {
            // No room for another header: what is left must be padding.
            if (rcReadFromCache(cache, frame, 1, header) != noErr) return true;
            return header[0] == 0;
        }
        if (rcReadFromCache(cache, frame, kFrameHeaderLength23, header) != noErr) return true;
        if (header[0] == 0) return true;
        for (size_t i = 0; i < 4; ++i) {
            if (!isIdentifierCharacter(header[i])) return false;
        }
        const uint32_t size = layout.sizeOf(header);
        if (size == 0) return true;  // ends the walk whichever way the sizes read
        if (size > tagEnd - frame - kFrameHeaderLength23) return false;
        frame += kFrameHeaderLength23 + size;
    }
    return true;
}

// The units of one UTF-16 value; a byte-order mark is honoured and dropped, none means
// big-endian. A last odd byte is no unit.
NMBStringRef decodeUTF16(const uint8_t* bytes, size_t count, bool markAllowed)
{
    bool littleEndian = false;
    if (markAllowed && count >= 2) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            littleEndian = true;
            bytes += 2;
            count -= 2;
        } else if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            bytes += 2;
            count -= 2;
        }
    }
    std::u16string units;
    try {
        units.resize(count / 2);
    } catch (const std::exception&) {
        return {};
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        units[i] =
            littleEndian ? static_cast<char16_t>(second << 8 | first) : static_cast<char16_t>(first << 8 | second);
    }
    return NMBStringRef::fromUnits(std::move(units));
}

bool isUTF16(uint8_t encoding) { return encoding == 1 || encoding == 2; }

// One value of the given ID3v2 text encoding (0 ISO-8859-1, 1 UTF-16 with or without a mark,
// 2 UTF-16 big-endian, 3 UTF-8), without its terminator.
NMBStringRef decodeValue(const uint8_t* bytes, size_t count, uint8_t encoding)
{
    const auto length = static_cast<int32_t>(count);
    const char* characters = reinterpret_cast<const char*>(bytes);
    switch (encoding) {
    case 0: return NMBStringFromCString(characters, length);
    case 1: return decodeUTF16(bytes, count, true);
    case 2: return decodeUTF16(bytes, count, false);
    case 3: return NMBStringFromUTF8(characters, length);
    default: return {};
    }
}

// The bytes of the text behind `from` up to its terminator (a zero byte, or a zero unit counted
// from `from`). *next is the first byte after the terminator, or the end when there is none.
size_t valueLength(const uint8_t* bytes, size_t count, uint8_t encoding, size_t* next, bool* terminated)
{
    const size_t unit = isUTF16(encoding) ? 2 : 1;
    for (size_t i = 0; count >= unit && i <= count - unit; i += unit) {
        if (bytes[i] == 0 && (unit == 1 || bytes[i + 1] == 0)) {
            *next = i + unit;
            *terminated = true;
            return i;
        }
    }
    *next = count;
    *terminated = false;
    return count;
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The marks are ASCII, so "in any mix of upper and lower case" is an ASCII comparison; the
// string layer's Unicode search would cost more than the rest of a tag's reading.
bool containsIgnoringAsciiCase(std::u16string_view text, std::string_view mark)
{
    if (mark.size() > text.size()) return false;
    for (size_t at = 0; at <= text.size() - mark.size(); ++at) {
        size_t i = 0;
        while (i < mark.size() && asciiLower(text[at + i]) == asciiLower(static_cast<char16_t>(mark[i]))) ++i;
        if (i == mark.size()) return true;
    }
    return false;
}

bool holdsPlayerData(const NMBStringRef& text)
{
    for (const std::string_view mark : kPlayerDataMarks) {
        if (containsIgnoringAsciiCase(text.view(), mark)) return true;
    }
    return false;
}

NMBStringRef joinedWithBlank(const NMBStringRef& first, const NMBStringRef& second)
{
    try {
        std::u16string units(first.view());
        units += u' ';
        units += second.view();
        return NMBStringRef::fromUnits(std::move(units));
    } catch (const std::exception&) {
        return {};
    }
}

bool onlyZerosIn(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// The text of a text frame: the first value, and in ID3v2.4 every further one after a
// terminator, joined by one blank. Empty values at the end are the writer's terminators.
NMBStringRef textOfTextFrame(const uint8_t* bytes, size_t count, uint8_t encoding, uint8_t majorVersion)
{
    size_t next = 0;
    bool terminated = false;
    NMBStringRef text = decodeValue(bytes, valueLength(bytes, count, encoding, &next, &terminated), encoding);
    if (majorVersion != 4) return text;
    const size_t unit = isUTF16(encoding) ? 2 : 1;
    for (size_t at = next; !text.isNull() && count - at >= unit; at += next) {
        if (onlyZerosIn(bytes + at, count - at)) break;
        const size_t length = valueLength(bytes + at, count - at, encoding, &next, &terminated);
        const NMBStringRef value = decodeValue(bytes + at, length, encoding);
        if (value.isNull()) return {};
        text = joinedWithBlank(text, value);
    }
    return text;
}

// "COMM" and "USLT": the language, a description ending in a terminator, then the text. Null
// when the description has no end or names player data.
NMBStringRef textOfLanguageFrame(const uint8_t* bytes, size_t count, uint8_t encoding)
{
    if (count < kLanguageLength) return {};
    bytes += kLanguageLength;
    count -= kLanguageLength;
    size_t next = 0;
    bool terminated = false;
    const size_t descriptionLength = valueLength(bytes, count, encoding, &next, &terminated);
    if (!terminated) return {};
    const NMBStringRef description = decodeValue(bytes, descriptionLength, encoding);
    if (description.isNull() || holdsPlayerData(description)) return {};
    bytes += next;
    count -= next;
    return decodeValue(bytes, valueLength(bytes, count, encoding, &next, &terminated), encoding);
}

uint16_t low16(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }

// Genre numbers: "(n)" with one to three digits, and in a 2.4 tag a bare number, for n from 0 to 125.
int32_t genreCodeOf(std::u16string_view text, uint8_t majorVersion)
{
    constexpr size_t kMostDigits = 3;
    auto digitsAt = [&](size_t from) {
        size_t count = 0;
        while (from + count < text.size() && count <= kMostDigits && text[from + count] >= u'0' &&
            text[from + count] <= u'9')
            ++count;
        return count;
    };
    auto valueOf = [&](size_t from, size_t count) {
        int32_t value = 0;
        for (size_t i = 0; i < count; ++i) value = value * 10 + (text[from + i] - u'0');
        return value;
    };
    if (text.size() > 2 && text[0] == u'(') {
        const size_t count = digitsAt(1);
        if (count >= 1 && count <= kMostDigits && 1 + count < text.size() && text[1 + count] == u')')
            return valueOf(1, count);
        return -1;
    }
    if (majorVersion == 4) {
        const size_t count = digitsAt(0);
        if (count >= 1 && count <= kMostDigits && count == text.size()) return valueOf(0, count);
    }
    return -1;
}

void mapGenre(audioTags* record, uint8_t majorVersion)
{
    if (record->mp3Genre2String.isNull()) return;
    const int32_t code = genreCodeOf(record->mp3Genre2String.view(), majorVersion);
    if (code < 0 || code > kLastGenreCode) return;
    NMBStringRef name = mp3GenreNameForCode(code);
    if (!name.isNull()) record->mp3Genre2String = std::move(name);
}

void handleFrame(audioTags* record, readCache* cache, const FrameKind& kind, const FrameLayout& layout,
    uint64_t content, uint32_t size)
{
    const id3TextLayout textLayout =
        kind.treatment == Treatment::languageText ? id3TextLayout::languageAndDescription : id3TextLayout::text;
    switch (kind.treatment) {
    case Treatment::text:
    case Treatment::languageText:
        mp3ReadNMBStringFromFile(cache, content, size, &(record->*kind.field), layout.major, textLayout);
        return;
    case Treatment::picture:
        mp3ReadPictureFrame(record, content, size, layout.headerLength == kFrameHeaderLength22, cache);
        return;
    case Treatment::track:
    case Treatment::year:
    case Treatment::recordingTime: break;
    }
    NMBStringRef scratch;
    mp3ReadNMBStringFromFile(cache, content, size, &scratch, layout.major, textLayout);
    if (kind.treatment == Treatment::track) {
        mp3DecodeTrackInfo(scratch, &record->mp3TheTrack, &record->mp3TrackAmount);
    } else if (kind.treatment == Treatment::year) {
        record->mp3Year = low16(NMBStringGetIntValue(scratch));
    } else {
        constexpr int32_t kYearDigits = 4;
        const int32_t length = std::min(NMBStringGetLength(scratch), kYearDigits);
        record->mp3Year = low16(NMBStringGetIntValue(NMBStringCreateWithSubstring(scratch, 0, length)));
    }
}

OSErr walkFrames(audioTags* record, readCache* cache, const FrameLayout& layout, uint64_t frame, uint64_t tagEnd)
{
    OSErr last = noErr;
    while (frame < tagEnd) {
        uint8_t header[kFrameHeaderLength23];
        last = rcReadFromCache(cache, frame, layout.headerLength, header);
        if (last != noErr) break;
        const uint32_t size = layout.sizeOf(header);
        if (size == 0 || layout.identifierIsEmpty(header)) break;
        const uint64_t content = frame + layout.headerLength;
        if (const FrameKind* kind = frameKindOf(layout, header))
            handleFrame(record, cache, *kind, layout, content, size);
        frame = content + size;
    }
    return last;
}

}  // namespace

NMBStringRef mp3LoadGenreString(int32_t n) noexcept
{
    if (n < 1 || n > kLastGenreCode + 1) return {};
    return NMBStringGetFromTable(kGenreTable, static_cast<int16_t>(n));
}

NMBStringRef mp3GenreNameForCode(int32_t code) noexcept
{
    if (code < 0 || code > kLastGenreCode) return {};
    return mp3LoadGenreString(code + 1);
}

void mp3DecodeTrackInfo(const NMBStringRef& text, uint16_t* track, uint16_t* amount) noexcept
{
    *track = 0;
    *amount = 0;
    if (text.isNull()) return;
    const std::u16string_view units = text.view();
    const size_t slash = units.find(u'/');
    if (slash == std::u16string_view::npos) {
        *track = low16(NMBStringGetIntValue(text));
        return;
    }
    const auto k = static_cast<int32_t>(slash);
    *track = low16(NMBStringGetIntValue(NMBStringCreateWithSubstring(text, 0, k)));
    *amount = low16(NMBStringGetIntValue(NMBStringCreateWithSubstring(text, k + 1, NMBStringGetLength(text) - k - 1)));
}

void mp3ReadNMBStringFromFile(readCache* cache, uint64_t position, uint32_t size, NMBStringRef* field,
    uint8_t majorVersion, id3TextLayout layout) noexcept
{
    if (size == 0) return;  // not even the encoding byte
    const Handle content = rcReadBlockFromCache(cache, position, size);
    if (!content) return;
    const uint8_t encoding = (*content)[0];
    if (encoding > 3) return;
    const uint8_t* bytes = content->data() + 1;
    const size_t count = content->size() - 1;
    NMBStringRef text = layout == id3TextLayout::languageAndDescription
        ? textOfLanguageFrame(bytes, count, encoding)
        : textOfTextFrame(bytes, count, encoding, majorVersion);
    if (text.isNull() || holdsPlayerData(text)) return;
    if (field->isNull()) {
        *field = std::move(text);
        return;
    }
    NMBStringRef joined = joinedWithBlank(*field, text);
    if (!joined.isNull()) *field = std::move(joined);
}

OSErr mp3ReadV2Tags(audioTags* record, uint64_t* position, readCache* cache) noexcept
{
    const uint64_t start = *position;
    uint8_t header[kTagHeaderLength];
    OSErr last = rcReadFromCache(cache, start, kTagHeaderLength, header);
    if (last != noErr) return last;
    const uint8_t major = header[3];
    const uint8_t flags = header[5];
    const uint64_t tagEnd = start + kTagHeaderLength + synchsafe32(header + 6);

    if (major >= 2) {
        FrameLayout layout;
        layout.major = major;
        layout.headerLength = major == 2 ? kFrameHeaderLength22 : kFrameHeaderLength23;
        record->mp3TagVersion = major == 2 ? 2 : major == 4 ? 4 : 3;
        uint64_t frame = start + kTagHeaderLength;
        bool framesReadable = true;
        if ((flags & kExtendedHeaderFlag) != 0) {
            uint8_t size[kExtendedHeaderSizeLength];
            last = rcReadFromCache(cache, frame, kExtendedHeaderSizeLength, size);
            if (last != noErr) {
                framesReadable = false;
            } else if (major == 3) {
                // ID3v2.3: a plain number that does not count its own four bytes.
                frame += kExtendedHeaderSizeLength + uint64_t{bigEndian32(size)};
            } else {
                frame += synchsafe32(size);  // 2.4: synchsafe, the whole extended header
            }
        }
        if (framesReadable) {
            if (major == 4) {
                layout.synchsafeSizes =
                    sizesWalkTheTag(cache, frame, tagEnd, true) || !sizesWalkTheTag(cache, frame, tagEnd, false);
            }
            last = walkFrames(record, cache, layout, frame, tagEnd);
        }
    }
    mapGenre(record, major);
    *position = tagEnd;
    return last;
}
