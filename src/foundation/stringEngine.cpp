#include "foundation/stringEngine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <new>

NMBStringRef NMBStringRef::fromUnits(std::u16string&& units) noexcept { return fromUnits(std::u16string_view(units)); }

NMBStringRef NMBStringRef::fromUnits(std::u16string_view units) noexcept
{
    return build(units.size(), [units](char16_t* out) {
        std::copy(units.begin(), units.end(), out);
        return units.size();
    });
}

NMBStringRef NMBStringGetEmpty() noexcept { return {}; }

bool NMBStringIsValid(const NMBStringRef& string) noexcept { return !string.isNull(); }

int32_t NMBStringRelease(NMBStringRef* string) noexcept
{
    if (string != nullptr) string->reset();
    return 0;
}

void NMBStringInvalidate(NMBStringRef* string) noexcept
{
    if (string != nullptr) string->reset();
}

size_t utf8SequenceAt(const unsigned char* bytes, size_t count, size_t i, char32_t* codePoint) noexcept
{
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (count - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char trail = bytes[i + k];
        const unsigned char lowest = k == 1 ? low : 0x80;
        const unsigned char highest = k == 1 ? high : 0xBF;
        if (trail < lowest || trail > highest) return 0;
        value = (value << 6) | (trail & 0x3Fu);
    }
    *codePoint = value;
    return length;
}

namespace {

bool bytesUsable(const char* bytes, int32_t count) { return count >= 0 && (bytes != nullptr || count == 0); }

NMBStringRef latin1ToString(const unsigned char* bytes, size_t count) noexcept
{
    return NMBStringRef::build(count, [bytes, count](char16_t* out) {
        std::copy(bytes, bytes + count, out);
        return count;
    });
}

// Decodes UTF-8 into room for count units (never more are needed): the number of units, or
// SIZE_MAX when an ill-formed byte fails the decode. With escapeBadBytes such a byte becomes the
// unpaired surrogate U+DC00 + byte instead.
size_t decodeUTF8(const unsigned char* bytes, size_t count, bool escapeBadBytes, char16_t* out)
{
    char16_t* const first = out;
    size_t i = 0;
    while (i < count) {
        if (bytes[i] < 0x80) {
            *out++ = bytes[i++];
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = utf8SequenceAt(bytes, count, i, &codePoint);
        if (length == 0) {
            if (!escapeBadBytes) return SIZE_MAX;
            *out++ = static_cast<char16_t>(0xDC00 + bytes[i]);
            ++i;
            continue;
        }
        if (codePoint < 0x10000) {
            *out++ = static_cast<char16_t>(codePoint);
        } else {  // four bytes give two units
            codePoint -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        i += length;
    }
    return static_cast<size_t>(out - first);
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

enum class UnpairedSurrogates { fail, replace, asEscapedBytes };

bool encodeUTF8(std::u16string_view units, UnpairedSurrogates unpaired, std::string* bytes)
{
    // Written through a pointer into room for the longest form (three bytes a unit), then cut.
    const size_t start = bytes->size();
    bytes->resize(start + units.size() * 3);
    char* out = bytes->data() + start;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t codePoint = units[i];
        if (codePoint < 0x80) {
            *out++ = static_cast<char>(codePoint);
            continue;
        }
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            codePoint = 0x10000 + ((static_cast<char32_t>(units[i]) - 0xD800) << 10) +
                (static_cast<char32_t>(units[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            if (unpaired == UnpairedSurrogates::asEscapedBytes && units[i] >= 0xDC80 && units[i] <= 0xDCFF) {
                *out++ = static_cast<char>(units[i] - 0xDC00);
                continue;
            }
            if (unpaired != UnpairedSurrogates::replace) {
                bytes->resize(start);
                return false;
            }
            codePoint = 0xFFFD;
        }
        if (codePoint < 0x800) {
            *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {  // from a pair of two units: four bytes fit in their six
            *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    bytes->resize(static_cast<size_t>(out - bytes->data()));
    return true;
}

}  // namespace

NMBStringRef NMBStringFromCString(const char* bytes, int32_t count) noexcept
{
    if (!bytesUsable(bytes, count)) return {};
    return latin1ToString(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(count));
}

size_t NMBDecodeUTF8OrLatin1(const char* bytes, size_t count, char16_t* out) noexcept
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const size_t length = decodeUTF8(data, count, false, out);
    if (length != SIZE_MAX) return length;
    std::copy(data, data + count, out);
    return count;
}

NMBStringRef NMBStringFromUTF8(const char* bytes, int32_t count) noexcept
{
    if (!bytesUsable(bytes, count)) return {};
    const auto size = static_cast<size_t>(count);
    return NMBStringRef::build(size, [&](char16_t* out) { return NMBDecodeUTF8OrLatin1(bytes, size, out); });
}

NMBStringRef NMBStringFromUTF16(const char16_t* units, int32_t count) noexcept
{
    if (count < 0 || (units == nullptr && count != 0)) return {};
    return NMBStringRef::fromUnits(std::u16string_view(units, static_cast<size_t>(count)));
}

NMBStringRef NMBStringCreateWithSubstring(const NMBStringRef& string, int32_t location, int32_t length) noexcept
{
    const std::u16string_view units = string.view();
    if (string.isNull() || location < 0 || length < 0 || static_cast<size_t>(location) > units.size() ||
        static_cast<size_t>(length) > units.size() - static_cast<size_t>(location))
        return {};
    return NMBStringRef::fromUnits(units.substr(static_cast<size_t>(location), static_cast<size_t>(length)));
}

NMBStringRef NMBStringFromLiteral(std::string_view utf8) noexcept
{
    return NMBStringFromUTF8(utf8.data(), static_cast<int32_t>(utf8.size()));
}

int32_t NMBStringGetLength(const NMBStringRef& string) noexcept { return static_cast<int32_t>(string.view().size()); }

uint16_t NMBStringGetUniChar(const NMBStringRef& string, int32_t index) noexcept
{
    const std::u16string_view units = string.view();
    if (index < 0 || static_cast<size_t>(index) >= units.size()) return 0;
    return units[static_cast<size_t>(index)];
}

int32_t NMBStringGetIntValue(const NMBStringRef& string) noexcept
{
    const std::u16string_view units = string.view();
    size_t i = 0;
    while (i < units.size() && u_isUWhiteSpace(units[i])) ++i;
    bool negative = false;
    if (i < units.size() && (units[i] == u'+' || units[i] == u'-')) {
        negative = units[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i) {
        value = value * 10 + (units[i] - u'0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

uint32_t NMBStringGetUTF8Size(const NMBStringRef& string) noexcept
{
    try {
        std::string bytes;
        if (!encodeUTF8(string.view(), UnpairedSurrogates::fail, &bytes)) return 0;
        return static_cast<uint32_t>(bytes.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void NMBStringCopyToUTF8(const NMBStringRef& string, uint8_t* destination, uint32_t* count) noexcept
{
    if (count == nullptr) return;
    *count = 0;
    if (string.view().empty() || destination == nullptr) return;
    try {
        std::string bytes;
        if (!encodeUTF8(string.view(), UnpairedSurrogates::fail, &bytes)) return;
        std::copy(bytes.begin(), bytes.end(), destination);
        *count = static_cast<uint32_t>(bytes.size());
    } catch (const std::bad_alloc&) {
    }
}

void NMBStringAppendUTF8Text(const NMBStringRef& string, std::string* text)
{
    encodeUTF8(string.view(), UnpairedSurrogates::replace, text);
}

std::string NMBStringCopyUTF8Text(const NMBStringRef& string)
{
    std::string bytes;
    encodeUTF8(string.view(), UnpairedSurrogates::replace, &bytes);
    return bytes;
}

NMBStringRef NMBStringFromFileSystemPath(std::string_view bytes) noexcept
{
    return NMBStringRef::build(bytes.size(), [bytes](char16_t* out) {
        return decodeUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, out);
    });
}

bool NMBStringGetFileSystemPath(const NMBStringRef& string, std::string* path) noexcept
{
    if (string.isNull() || path == nullptr) return false;
    try {
        path->clear();
        return encodeUTF8(string.view(), UnpairedSurrogates::asEscapedBytes, path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
