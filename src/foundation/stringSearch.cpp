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
#include <climits>
#include <cstring>
#include <iterator>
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

bool isStarter(UChar32 codePoint) { return codePoint < 0x300 || u_getCombiningClass(codePoint) == 0; }

// The comparable form of a string: code points, each with the index of the unit of the original
// string that it came from.
struct FoldedText {
    std::vector<UChar32> codePoints;
    std::vector<int32_t> origins;
    int32_t originalLength = 0;

    bool startsSequenceAt(size_t i) const
    {
        if (i == 0 || i == codePoints.size()) return true;
        return isStarter(codePoints[i]) && origins[i] != origins[i - 1];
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
        if (isStarter(text->codePoints[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && !isStarter(text->codePoints[end])) ++end;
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

UChar32 codePointAt(std::u16string_view units, size_t* i)
{
    const char16_t unit = units[(*i)++];
    if (unit >= 0xD800 && unit <= 0xDBFF && *i < units.size()) {
        const char16_t trail = units[*i];
        if (trail >= 0xDC00 && trail <= 0xDFFF) {
            ++*i;
            return 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
        }
    }
    return unit;
}

size_t previousCodePointStart(std::u16string_view units, size_t i)
{
    --i;
    if (i > 0 && units[i] >= 0xDC00 && units[i] <= 0xDFFF && units[i - 1] >= 0xD800 && units[i - 1] <= 0xDBFF) --i;
    return i;
}

// Folds units[begin, end); origins count from the start of the whole string.
bool foldText(std::u16string_view units, size_t begin, size_t end, bool ignoreCase, FoldedText* text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    text->originalLength = static_cast<int32_t>(end);
    text->codePoints.reserve(end - begin);
    text->origins.reserve(end - begin);
    const std::u16string_view part = units.substr(0, end);
    for (size_t i = begin; i < end;) {
        const auto origin = static_cast<int32_t>(i);
        const UChar32 codePoint = codePointAt(part, &i);
        if (codePoint < 0x80) {  // ASCII needs no decomposition, and folds to lower case
            const bool upper = ignoreCase && codePoint >= 'A' && codePoint <= 'Z';
            text->codePoints.push_back(upper ? codePoint + 32 : codePoint);
            text->origins.push_back(origin);
            continue;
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

// The part of the string an anchored match of `needed` folded code points can involve: each
// original code point folds to at least one, and a run of combining marks is kept whole so that
// it orders and bounds as in the whole string.
void anchoredPart(std::u16string_view units, size_t needed, bool atEnd, size_t* begin, size_t* end)
{
    if (atEnd) {
        size_t i = units.size();
        for (size_t k = 0; k < needed && i > 0; ++k) i = previousCodePointStart(units, i);
        while (i > 0) {
            size_t probe = i;
            if (isStarter(codePointAt(units, &probe))) break;
            i = previousCodePointStart(units, i);
        }
        *begin = i;
        *end = units.size();
        return;
    }
    size_t i = 0;
    for (size_t k = 0; k < needed && i < units.size(); ++k) codePointAt(units, &i);
    // The run of marks that follows, and one code point more for the boundary behind the match.
    while (i < units.size()) {
        size_t next = i;
        const UChar32 codePoint = codePointAt(units, &next);
        i = next;
        if (isStarter(codePoint)) break;
    }
    *begin = 0;
    *end = i;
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

bool equalFolded(std::u16string_view text, std::u16string_view pattern, bool ignoreCase)
{
    for (size_t k = 0; k < pattern.size(); ++k)
        if (asciiFolded(text[k], ignoreCase) != asciiFolded(pattern[k], ignoreCase)) return false;
    return true;
}

// The position of the first match at or after start that the anchor allows, or -1.
int32_t search(
    std::u16string_view text, std::u16string_view pattern, uint32_t start, uint8_t caseFlag, Anchor anchor) noexcept
{
    if (pattern.empty() || start >= text.size()) return kNotFound;
    const bool ignoreCase = caseFlag == 0;
    const bool asciiPattern = isAscii(pattern);

    // ASCII folds to itself unit for unit: where the units an anchored match covers are ASCII,
    // comparing them decides.
    if (anchor != Anchor::anywhere && asciiPattern) {
        // A longer pattern can still match where case folding lengthens the text ("ß" is "ss").
        if (pattern.size() > text.size() && (!ignoreCase || isAscii(text))) return kNotFound;
    }
    if (anchor != Anchor::anywhere && asciiPattern && pattern.size() <= text.size()) {
        const size_t at = anchor == Anchor::atEnd ? text.size() - pattern.size() : 0;
        const std::u16string_view covered = text.substr(at, pattern.size());
        if (isAscii(covered)) {
            if (!equalFolded(covered, pattern, ignoreCase)) return kNotFound;
            if (anchor == Anchor::atStart && pattern.size() < text.size()) {
                size_t next = pattern.size();
                if (!isStarter(codePointAt(text, &next))) return kNotFound;  // a mark joins the last letter
            }
            return static_cast<int32_t>(at);
        }
    }

    if (asciiPattern && isAscii(text)) {
        if (pattern.size() > text.size() - start) return kNotFound;
        for (size_t at = start; at <= text.size() - pattern.size(); ++at)
            if (equalFolded(text.substr(at), pattern, ignoreCase)) return static_cast<int32_t>(at);
        return kNotFound;
    }

    try {
        FoldedText foldedFind;
        if (!foldText(pattern, 0, pattern.size(), ignoreCase, &foldedFind)) return kNotFound;
        size_t begin = 0;
        size_t end = text.size();
        if (anchor != Anchor::anywhere)
            anchoredPart(text, foldedFind.codePoints.size(), anchor == Anchor::atEnd, &begin, &end);
        FoldedText foldedText;
        if (!foldText(text, begin, end, ignoreCase, &foldedText)) return kNotFound;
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

int32_t search(
    const NMBStringRef& string, const NMBStringRef& find, uint32_t start, uint8_t caseFlag, Anchor anchor) noexcept
{
    if (string.isNull() || find.isNull()) return kNotFound;
    return search(string.view(), find.view(), start, caseFlag, anchor);
}

// A zero-terminated text decoded as ISO-8859-1; short texts need no allocation.
int32_t searchCString(const NMBStringRef& string, const char* find, uint8_t caseFlag, Anchor anchor) noexcept
{
    if (string.isNull() || find == nullptr) return kNotFound;
    const size_t length = std::strlen(find);
    char16_t units[64];
    if (length <= std::size(units)) {
        for (size_t i = 0; i < length; ++i) units[i] = static_cast<unsigned char>(find[i]);
        return search(string.view(), std::u16string_view(units, length), 0, caseFlag, anchor);
    }
    const NMBStringRef pattern = NMBStringFromCString(find, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
    return search(string, pattern, 0, caseFlag, anchor);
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
    return searchCString(string, find, caseFlag, Anchor::atStart) == 0;
}

bool NMBStringEndsWithCString(const NMBStringRef& string, const char* find, uint8_t caseFlag) noexcept
{
    return searchCString(string, find, caseFlag, Anchor::atEnd) != kNotFound;
}
