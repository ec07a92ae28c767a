#pragma once
// Building the display texts: ASCII literals, decimal numbers and strings joined into one
// string. Internal to the display layer.

#include "foundation/stringEngine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace displayText {

// A number written in plain decimal digits, whatever the locale.
struct Decimal {
    uint64_t value;
};

inline void appendPart(std::u16string& out, std::string_view ascii)
{
    for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

inline void appendPart(std::u16string& out, std::u16string_view units) { out.append(units); }

inline void appendPart(std::u16string& out, const NMBStringRef& string) { out.append(string.view()); }

inline void appendPart(std::u16string& out, Decimal number)
{
    char16_t digits[20];
    size_t count = 0;
    uint64_t rest = number.value;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) out.push_back(digits[--count]);
}

// The parts one after the other; null only when memory runs out.
template <class... Parts> NMBStringRef joined(const Parts&... parts) noexcept
{
    try {
        std::u16string out;
        (appendPart(out, parts), ...);
        return NMBStringRef::fromUnits(std::move(out));
    } catch (...) {
        return {};
    }
}

// The words of a string table's entry, so that a German window and a German terminal read them
// alike; the English text where the table holds no such entry (it then answers the key).
inline NMBStringRef tableTextOr(int16_t table, int16_t index, std::string_view english) noexcept
{
    NMBStringRef text = iuGetIndCFString(table, index);
    if (text.isNull() || text.view().starts_with(u"STR#")) return joined(english);
    return text;
}

// The tables of the display's words: the words between numbers, and the names of tag kinds by
// their code.
inline constexpr int16_t kDisplayWordsTable = 1002;
inline constexpr int16_t kTagKindNamesTable = 1003;

// One shared empty string: strings are immutable, so every field with nothing to show can hold it.
inline NMBStringRef emptyText() noexcept
{
    static const NMBStringRef empty = NMBStringRef::fromUnits(std::u16string_view());
    return empty;
}

}  // namespace displayText
