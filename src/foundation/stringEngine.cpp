#include "foundation/stringEngine.h"

#include <unicode/uchar.h>

#include <climits>
#include <new>

NMBStringRef NMBStringRef::fromUnits(std::u16string&& units) noexcept
{
    NMBStringRef string;
    try {
        string.units_ = std::make_shared<const std::u16string>(std::move(units));
    } catch (const std::bad_alloc&) {
        string.units_.reset();
    }
    return string;
}

NMBStringRef NMBStringRef::fromUnits(std::u16string_view units) noexcept
{
    try {
        return fromUnits(std::u16string(units));
    } catch (const std::bad_alloc&) {
        return {};
    }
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

void uCFRelease(NMBStringRef& string) noexcept { string.reset(); }

namespace {

bool bytesUsable(const char* bytes, int32_t count) { return count >= 0 && (bytes != nullptr || count == 0); }

NMBStringRef latin1ToString(const unsigned char* bytes, size_t count) noexcept
{
    try {
        std::u16string units(count, u'\0');
        for (size_t i = 0; i < count; ++i) units[i] = bytes[i];
        return NMBStringRef::fromUnits(std::move(units));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none; the code point
// goes to *codePoint.
size_t utf8SequenceAt(const unsigned char* bytes, size_t count, size_t i, char32_t* codePoint)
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

void appendCodePoint(std::u16string& units, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        units.push_back(static_cast<char16_t>(codePoint));
    } else {
        codePoint -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }
}

// Decodes UTF-8; an ill-formed byte either fails the whole decode or, with escapeBadBytes,
// becomes the unpaired surrogate U+DC00 + byte.
bool decodeUTF8(const unsigned char* bytes, size_t count, bool escapeBadBytes, std::u16string* units)
{
    units->reserve(count);
    size_t i = 0;
    while (i < count) {
        char32_t codePoint = 0;
        const size_t length = utf8SequenceAt(bytes, count, i, &codePoint);
        if (length == 0) {
            if (!escapeBadBytes) return false;
            units->push_back(static_cast<char16_t>(0xDC00 + bytes[i]));
            ++i;
            continue;
        }
        appendCodePoint(*units, codePoint);
        i += length;
    }
    return true;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

enum class UnpairedSurrogates { fail, replace, asEscapedBytes };

bool encodeUTF8(std::u16string_view units, UnpairedSurrogates unpaired, std::string* bytes)
{
    bytes->reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t codePoint = units[i];
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            codePoint = 0x10000 + ((static_cast<char32_t>(units[i]) - 0xD800) << 10) +
                (static_cast<char32_t>(units[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            if (unpaired == UnpairedSurrogates::asEscapedBytes && units[i] >= 0xDC80 && units[i] <= 0xDCFF) {
                bytes->push_back(static_cast<char>(units[i] - 0xDC00));
                continue;
            }
            if (unpaired != UnpairedSurrogates::replace) return false;
            codePoint = 0xFFFD;
        }
        if (codePoint < 0x80) {
            bytes->push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            bytes->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            bytes->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            bytes->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            bytes->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            bytes->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            bytes->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            bytes->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            bytes->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            bytes->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return true;
}

}  // namespace

NMBStringRef NMBStringFromCString(const char* bytes, int32_t count) noexcept
{
    if (!bytesUsable(bytes, count)) return {};
    return latin1ToString(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(count));
}

NMBStringRef NMBStringFromUTF8(const char* bytes, int32_t count) noexcept
{
    if (!bytesUsable(bytes, count)) return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    try {
        std::u16string units;
        if (decodeUTF8(data, static_cast<size_t>(count), false, &units))
            return NMBStringRef::fromUnits(std::move(units));
    } catch (const std::bad_alloc&) {
        return {};
    }
    return latin1ToString(data, static_cast<size_t>(count));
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

std::string NMBStringCopyUTF8Text(const NMBStringRef& string)
{
    std::string bytes;
    encodeUTF8(string.view(), UnpairedSurrogates::replace, &bytes);
    return bytes;
}

NMBStringRef NMBStringFromFileSystemPath(std::string_view bytes) noexcept
{
    try {
        std::u16string units;
        decodeUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, &units);
        return NMBStringRef::fromUnits(std::move(units));
    } catch (const std::bad_alloc&) {
        return {};
    }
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
