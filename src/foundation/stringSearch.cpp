// Non-literal searches: both strings are brought to their canonical decomposition (and, for
// case flag 0, case-folded), then compared unit for unit. A match must begin and end on the
// boundary of a composed character sequence of the searched string, and reports positions in
// that string's own units.

#include "foundation/stringEngine.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kNotFound = -1;

bool isAscii(std::u16string_view units)
{
    return std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; });
}

char16_t asciiFolded(char16_t unit, bool ignoreCase)
{
    return ignoreCase && unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// The comparable form of a string: code points, each with the index of the unit of the original
// string that it came from.
struct FoldedText {
    std::vector<UChar32> codePoints;
    std::vector<int32_t> origins;
    int32_t originalLength = 0;

    bool startsSequenceAt(size_t i) const
    {
        if (i == 0 || i == codePoints.size()) return true;
        return u_getCombiningClass(codePoints[i]) == 0 && origins[i] != origins[i - 1];
    }
    int32_t originAt(size_t i) const { return i < origins.size() ? origins[i] : originalLength; }
};

void appendFolded(FoldedText* text, const icu::UnicodeString& piece, int32_t origin)
{
    for (int32_t i = 0; i < piece.length();) {
        const UChar32 codePoint = piece.char32At(i);
        text->codePoints.push_back(codePoint);
        text->origins.push_back(origin);
        i += U16_LENGTH(codePoint);
    }
}

// Canonical ordering: runs of combining marks sorted by combining class, stably.
void reorderCombiningMarks(FoldedText* text)
{
    const size_t n = text->codePoints.size();
    size_t i = 0;
    while (i < n) {
        if (u_getCombiningClass(text->codePoints[i]) == 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && u_getCombiningClass(text->codePoints[end]) != 0) ++end;
        if (end - i > 1) {
            std::vector<std::pair<UChar32, int32_t>> run;
            for (size_t k = i; k < end; ++k) run.emplace_back(text->codePoints[k], text->origins[k]);
            std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) {
                return u_getCombiningClass(a.first) < u_getCombiningClass(b.first);
            });
            for (size_t k = i; k < end; ++k) {
                text->codePoints[k] = run[k - i].first;
                text->origins[k] = run[k - i].second;
            }
        }
        i = end;
    }
}

bool foldText(std::u16string_view units, bool ignoreCase, FoldedText* text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    text->originalLength = static_cast<int32_t>(units.size());
    text->codePoints.reserve(units.size());
    text->origins.reserve(units.size());
    const auto length = static_cast<int32_t>(units.size());
    for (int32_t i = 0; i < length;) {
        const int32_t origin = i;
        const char16_t unit = units[static_cast<size_t>(i++)];
        UChar32 codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i < length) {
            const char16_t trail = units[static_cast<size_t>(i)];
            if (trail >= 0xDC00 && trail <= 0xDFFF) {
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
                ++i;
            }
        }
        icu::UnicodeString piece;
        if (!nfd->getDecomposition(codePoint, piece)) piece.setTo(codePoint);
        if (ignoreCase) {
            piece.foldCase(U_FOLD_CASE_DEFAULT);
            status = U_ZERO_ERROR;
            if (!nfd->isNormalized(piece, status)) {
                status = U_ZERO_ERROR;
                piece = nfd->normalize(piece, status);
            }
            if (U_FAILURE(status)) return false;
        }
        appendFolded(text, piece, origin);
    }
    reorderCombiningMarks(text);
    return true;
}

bool matchesAt(const FoldedText& text, const FoldedText& find, size_t i)
{
    const size_t n = find.codePoints.size();
    if (i > text.codePoints.size() || text.codePoints.size() - i < n) return false;
    if (!text.startsSequenceAt(i) || !text.startsSequenceAt(i + n)) return false;
    return std::equal(
        find.codePoints.begin(), find.codePoints.end(), text.codePoints.begin() + static_cast<std::ptrdiff_t>(i));
}

enum class Anchor { anywhere, atStart, atEnd };

// The position of the first match at or after start that the anchor allows, or -1.
int32_t search(
    const NMBStringRef& string, const NMBStringRef& find, uint32_t start, uint8_t caseFlag, Anchor anchor) noexcept
{
    const std::u16string_view text = string.view();
    const std::u16string_view pattern = find.view();
    if (string.isNull() || find.isNull() || pattern.empty() || start >= text.size()) return kNotFound;
    const bool ignoreCase = caseFlag == 0;

    if (isAscii(text) && isAscii(pattern)) {
        if (pattern.size() > text.size() - start) return kNotFound;
        const auto equalAt = [&](size_t at) {
            for (size_t k = 0; k < pattern.size(); ++k)
                if (asciiFolded(text[at + k], ignoreCase) != asciiFolded(pattern[k], ignoreCase)) return false;
            return true;
        };
        const size_t last = text.size() - pattern.size();
        if (anchor == Anchor::atStart) return start == 0 && equalAt(0) ? 0 : kNotFound;
        if (anchor == Anchor::atEnd) return equalAt(last) ? static_cast<int32_t>(last) : kNotFound;
        for (size_t at = start; at <= last; ++at)
            if (equalAt(at)) return static_cast<int32_t>(at);
        return kNotFound;
    }

    try {
        FoldedText foldedText;
        FoldedText foldedFind;
        if (!foldText(text, ignoreCase, &foldedText) || !foldText(pattern, ignoreCase, &foldedFind)) return kNotFound;
        const size_t n = foldedFind.codePoints.size();
        const size_t total = foldedText.codePoints.size();
        if (n == 0 || n > total) return kNotFound;
        if (anchor == Anchor::atStart) return start == 0 && matchesAt(foldedText, foldedFind, 0) ? 0 : kNotFound;
        if (anchor == Anchor::atEnd)
            return matchesAt(foldedText, foldedFind, total - n) ? foldedText.originAt(total - n) : kNotFound;
        for (size_t i = 0; i + n <= total; ++i) {
            if (foldedText.originAt(i) < static_cast<int32_t>(start)) continue;
            if (matchesAt(foldedText, foldedFind, i)) return foldedText.originAt(i);
        }
    } catch (const std::bad_alloc&) {
    }
    return kNotFound;
}

NMBStringRef latin1Literal(const char* text)
{
    if (text == nullptr) return {};
    return NMBStringFromCString(text, static_cast<int32_t>(std::strlen(text)));
}

}  // namespace

int32_t NMBStringPosition(
    const NMBStringRef& string, const NMBStringRef& find, uint32_t start, uint8_t caseFlag) noexcept
{
    return search(string, find, start, caseFlag, Anchor::anywhere);
}

bool NMBStringContains(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept
{
    return search(string, find, 0, caseFlag, Anchor::anywhere) != kNotFound;
}

bool NMBStringBeginsWith(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept
{
    return search(string, find, 0, caseFlag, Anchor::atStart) == 0;
}

bool NMBStringEndsWith(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept
{
    return search(string, find, 0, caseFlag, Anchor::atEnd) != kNotFound;
}

bool NMBStringBeginsWithCString(const NMBStringRef& string, const char* find, uint8_t caseFlag) noexcept
{
    return NMBStringBeginsWith(string, latin1Literal(find), caseFlag);
}

bool NMBStringEndsWithCString(const NMBStringRef& string, const char* find, uint8_t caseFlag) noexcept
{
    return NMBStringEndsWith(string, latin1Literal(find), caseFlag);
}
