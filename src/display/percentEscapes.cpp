#include "display/percentEscapes.h"

#include <string>

namespace {

constexpr std::string_view kUnreservedMarks = "-_.!~*'()";
constexpr std::string_view kReserved = ";/?:@&=+$,";
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isASCIILetterOrDigit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

bool staysAsItIs(char16_t unit, std::string_view alsoEscape)
{
    if (unit >= 0x80) return false;
    const char c = static_cast<char>(unit);
    if (isASCIILetterOrDigit(unit) || kUnreservedMarks.find(c) != std::string_view::npos) return true;
    return kReserved.find(c) != std::string_view::npos && alsoEscape.find(c) == std::string_view::npos;
}

void appendEscapedByte(std::u16string& out, uint32_t byte)
{
    constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";
    out.push_back(u'%');
    out.push_back(kHexDigits[byte >> 4 & 0xF]);
    out.push_back(kHexDigits[byte & 0xF]);
}

void appendEscapedCodePoint(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        appendEscapedByte(out, codePoint);
    } else if (codePoint < 0x800) {
        appendEscapedByte(out, 0xC0 | codePoint >> 6);
        appendEscapedByte(out, 0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        appendEscapedByte(out, 0xE0 | codePoint >> 12);
        appendEscapedByte(out, 0x80 | (codePoint >> 6 & 0x3F));
        appendEscapedByte(out, 0x80 | (codePoint & 0x3F));
    } else {
        appendEscapedByte(out, 0xF0 | codePoint >> 18);
        appendEscapedByte(out, 0x80 | (codePoint >> 12 & 0x3F));
        appendEscapedByte(out, 0x80 | (codePoint >> 6 & 0x3F));
        appendEscapedByte(out, 0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

NMBStringRef percentEscapedString(const NMBStringRef& string, std::string_view alsoEscape) noexcept
{
    try {
        const std::u16string_view units = string.view();
        std::u16string out;
        out.reserve(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t unit = units[i];
            if (staysAsItIs(unit, alsoEscape)) {
                out.push_back(unit);
            } else if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
                appendEscapedCodePoint(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
                ++i;
            } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                // A surrogate without its partner has no UTF-8 form.
                appendEscapedCodePoint(out, kReplacementCharacter);
            } else {
                appendEscapedCodePoint(out, unit);
            }
        }
        return NMBStringRef::fromUnits(std::move(out));
    } catch (...) {
        return {};
    }
}
