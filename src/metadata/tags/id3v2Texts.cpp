// ID3v2 texts: the text encodings, the values of text, comment and lyrics frames, genre numbers
// into names.

#include "metadata/tags/id3v2Texts.h"

#include "metadata/tags/genreNames.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr uint32_t kLanguageLength = 3;

// The order of UTF-16 units that come without a mark, up to the first zero unit: Windows taggers
// write them little-endian. Text of the Latin range shows its order by where its zero bytes
// stand; text without them is taken as little-endian.
bool unmarkedIsLittleEndian(const uint8_t* bytes, size_t units)
{
    size_t zerosFirst = 0;
    size_t zerosSecond = 0;
    for (size_t i = 0; i < units; ++i) {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        if (first == 0 && second == 0) break;
        zerosFirst += first == 0 ? 1 : 0;
        zerosSecond += second == 0 ? 1 : 0;
    }
    return zerosFirst <= zerosSecond;
}

// The units of one UTF-16 value; a byte-order mark is honoured and dropped. Encoding 2 is
// big-endian; encoding 1 without a mark goes by unmarkedIsLittleEndian. A last odd byte is no
// unit.
NMBStringRef decodeUTF16(const uint8_t* bytes, size_t count, bool markAllowed)
{
    bool littleEndian = markAllowed && unmarkedIsLittleEndian(bytes, count / 2);
    if (markAllowed && count >= 2) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            littleEndian = true;
            bytes += 2;
            count -= 2;
        } else if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            littleEndian = false;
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
    if (!isUTF16(encoding)) {
        const void* zero = std::memchr(bytes, 0, count);
        if (zero != nullptr) {
            const auto i = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
            *next = i + 1;
            *terminated = true;
            return i;
        }
        *next = count;
        *terminated = false;
        return count;
    }
    const size_t unit = 2;
    for (size_t i = 0; count >= unit && i <= count - unit; i += unit) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            *next = i + unit;
            *terminated = true;
            return i;
        }
    }
    *next = count;
    *terminated = false;
    return count;
}

// Eight bytes at a time: long texts are the common case in a tag read whole.
bool isAsciiBytes(const uint8_t* bytes, size_t count)
{
    constexpr uint64_t kHighBits = 0x8080808080808080;
    size_t i = 0;
    for (; count - i >= sizeof(uint64_t); i += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & kHighBits) != 0) return false;
    }
    for (; i < count; ++i) {
        if (bytes[i] >= 0x80) return false;
    }
    return true;
}

// n UTF-16 units of values that end in zero units, which become blanks; each value starts with
// its own byte-order mark where marks are allowed, and goes by unmarkedIsLittleEndian without
// one; without marks (encoding 2) it is big-endian.
size_t widenUTF16Values(const uint8_t* bytes, size_t n, bool marks, char16_t* out)
{
    size_t written = 0;
    bool valueStart = true;
    bool littleEndian = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        if (valueStart) {
            valueStart = false;
            if (marks && ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))) {
                littleEndian = first == 0xFF;
                continue;
            }
            littleEndian = marks && unmarkedIsLittleEndian(bytes + 2 * i, n - i);
        }
        if (first == 0 && second == 0) {
            out[written++] = u' ';
            valueStart = true;
            continue;
        }
        out[written++] =
            littleEndian ? static_cast<char16_t>(second << 8 | first) : static_cast<char16_t>(first << 8 | second);
    }
    return written;
}

// Every value of an ID3v2.4 text frame in one pass: each terminator a blank, the ones at the end
// dropped, each value decoded as decodeValue would, UTF-16 values with their own marks. False,
// with nothing added, past the cap.
bool appendValues(ttJoinedText* text, const uint8_t* bytes, size_t count, uint8_t encoding)
{
    const bool wide = isUTF16(encoding);
    size_t n = wide ? count / 2 : count;  // the units there can be
    if (wide) {
        while (n > 0 && bytes[2 * n - 2] == 0 && bytes[2 * n - 1] == 0) --n;
    } else {
        while (n > 0 && bytes[n - 1] == 0) --n;
    }
    return text->appendDecoded(n, [&](char16_t* out) -> size_t {
        if (wide) return widenUTF16Values(bytes, n, encoding == 1, out);
        if (encoding == 0 || isAsciiBytes(bytes, n)) {
            std::copy(bytes, bytes + n, out);
            std::replace(out, out + n, u'\0', u' ');
            return n;
        }
        size_t written = 0;
        for (size_t i = 0;;) {
            const void* zero = std::memchr(bytes + i, 0, n - i);
            const size_t end = zero == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
            written += NMBDecodeUTF8OrLatin1(reinterpret_cast<const char*>(bytes + i), end - i, out + written);
            if (zero == nullptr) return written;
            out[written++] = u' ';
            i = end + 1;
        }
    });
}

// One value (no terminator inside) decoded straight into the text, with no string of its own on
// the way: a frame may hold tens of thousands. A value past the cap is left out.
void appendValue(ttJoinedText* text, const uint8_t* bytes, size_t count, uint8_t encoding)
{
    appendValues(text, bytes, count, encoding);
}

// The text of a text frame: the first value, and in ID3v2.4 every further one after a
// terminator, joined by one blank. Empty values at the end are the writer's terminators.
void textOfTextFrame(const uint8_t* bytes, size_t count, uint8_t encoding, uint8_t majorVersion, ttJoinedText* text)
{
    size_t next = 0;
    bool terminated = false;
    const size_t firstLength = valueLength(bytes, count, encoding, &next, &terminated);
    if (majorVersion != 4) {
        appendValue(text, bytes, firstLength, encoding);
        return;
    }
    if (appendValues(text, bytes, count, encoding)) return;
    // Past the cap: value by value, as far as the cap allows. Zeros at the end are terminators.
    size_t end = count;
    while (end > next && bytes[end - 1] == 0) --end;
    appendValue(text, bytes, firstLength, encoding);
    const size_t unit = isUTF16(encoding) ? 2 : 1;
    for (size_t at = next; at < end && count - at >= unit; at += next) {
        const size_t length = valueLength(bytes + at, count - at, encoding, &next, &terminated);
        appendValue(text, bytes + at, length, encoding);
    }
}

// "COMM" and "USLT": the language, a description ending in a terminator, then the text. False
// when the description has no end or names player data.
bool textOfLanguageFrame(const uint8_t* bytes, size_t count, uint8_t encoding, ttJoinedText* text, bool* described)
{
    if (count < kLanguageLength) return false;
    bytes += kLanguageLength;
    count -= kLanguageLength;
    size_t next = 0;
    bool terminated = false;
    const size_t descriptionLength = valueLength(bytes, count, encoding, &next, &terminated);
    if (!terminated) return false;
    const NMBStringRef description = decodeValue(bytes, descriptionLength, encoding);
    if (description.isNull() || ttIsPlayerData(description.view())) return false;
    if (described != nullptr) *described = !description.view().empty();
    bytes += next;
    count -= next;
    appendValue(text, bytes, valueLength(bytes, count, encoding, &next, &terminated), encoding);
    return true;
}

// Genre numbers: "(n)" with one to three digits, and in a 2.4 tag a bare number; id3MapGenre names the codes of the
// list.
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

}  // namespace

bool id3TextOfContent(const uint8_t* content, size_t size, uint8_t majorVersion, id3TextLayout layout,
    ttJoinedText* text, bool* described) noexcept
{
    if (described != nullptr) *described = false;
    if (size == 0) return false;  // not even the encoding byte
    const uint8_t encoding = content[0];
    if (encoding > 3) return false;
    if (layout == id3TextLayout::languageAndDescription)
        return textOfLanguageFrame(content + 1, size - 1, encoding, text, described);
    textOfTextFrame(content + 1, size - 1, encoding, majorVersion, text);
    return true;
}

NMBStringRef id3DecodeValue(
    const uint8_t* bytes, size_t count, uint8_t encoding, size_t* next, bool* terminated) noexcept
{
    bool ended = false;
    const size_t length = valueLength(bytes, count, encoding, next, &ended);
    if (terminated != nullptr) *terminated = ended;
    return decodeValue(bytes, length, encoding);
}

void id3AppendTextValues(
    const uint8_t* bytes, size_t count, uint8_t encoding, uint8_t majorVersion, ttJoinedText* text) noexcept
{
    if (encoding <= 3) textOfTextFrame(bytes, count, encoding, majorVersion, text);
}

void id3MapGenre(audioRecord* record, uint8_t majorVersion) noexcept
{
    if (record->genreText.isNull()) return;
    const int32_t code = genreCodeOf(record->genreText.view(), majorVersion);
    if (code < 0 || code > kLastID3v1GenreCode) return;
    NMBStringRef name = genreNameForCode(code);
    if (!name.isNull()) record->genreText = std::move(name);
}
