#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

namespace {

constexpr std::array<std::string_view, 4> kPlayerDataMarks{"iTunNORM", "iTunes_CDDB", "iTunSMPB", "iTunPGAP"};

constexpr size_t kYearDigits = 4;

uint16_t low16(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The marks are ASCII: an ASCII comparison says the same as the string layer's Unicode one at a
// fraction of its cost, which matters where a tag holds many comments.
bool beginsWithIgnoringAsciiCase(std::u16string_view text, std::string_view mark)
{
    if (mark.size() > text.size()) return false;
    return std::equal(mark.begin(), mark.end(), text.begin(),
        [](char m, char16_t t) { return asciiLower(static_cast<char16_t>(m)) == asciiLower(t); });
}

// Every text of the record, for the adopting of a format's tags.
constexpr NMBStringRef audioRecord::*kTextFields[] = {&audioRecord::title, &audioRecord::artist, &audioRecord::album,
    &audioRecord::composer, &audioRecord::comment, &audioRecord::genreText, &audioRecord::lyrics, &audioRecord::encoder,
    &audioRecord::copyright, &audioRecord::albumArtist};

constexpr uint16_t audioRecord::*kNumberFields[] = {
    &audioRecord::year, &audioRecord::track, &audioRecord::trackCount, &audioRecord::disc, &audioRecord::discCount};

bool holdsTags(const audioRecord& tags)
{
    return std::any_of(std::begin(kTextFields), std::end(kTextFields),
               [&](NMBStringRef audioRecord::*field) { return !(tags.*field).isNull(); }) ||
        std::any_of(std::begin(kNumberFields), std::end(kNumberFields),
            [&](uint16_t audioRecord::*field) { return tags.*field != 0; });
}

// The field, which holds a text, becomes that text, one blank and more.
bool joinBehind(NMBStringRef* field, std::u16string_view more, size_t cap)
{
    const std::u16string_view old = field->view();
    if (more.size() >= cap || old.size() > cap - 1 - more.size()) return false;
    NMBStringRef joined = NMBStringRef::build(old.size() + 1 + more.size(), [&](char16_t* units) {
        std::copy(old.begin(), old.end(), units);
        units[old.size()] = u' ';
        std::copy(more.begin(), more.end(), units + old.size() + 1);
        return old.size() + 1 + more.size();
    });
    if (joined.isNull()) return false;
    *field = std::move(joined);
    return true;
}

}  // namespace

bool ttIsPlayerData(std::u16string_view text) noexcept
{
    return std::any_of(kPlayerDataMarks.begin(), kPlayerDataMarks.end(),
        [&](std::string_view mark) { return beginsWithIgnoringAsciiCase(text, mark); });
}

bool ttJoinText(NMBStringRef* field, const NMBStringRef& text, size_t cap) noexcept
{
    if (field->isNull()) {
        *field = text;
        return true;
    }
    return joinBehind(field, text.view(), cap);
}

bool ttJoinedText::append(std::u16string_view value) noexcept
{
    if (!fits(value.size())) return false;
    try {
        units_.reserve(units_.size() + (any_ ? 1 : 0) + value.size());
    } catch (const std::exception&) {
        return false;
    }
    if (any_) units_ += u' ';
    units_ += value;
    any_ = true;
    return true;
}

NMBStringRef ttJoinedText::string() const noexcept
{
    return any_ ? NMBStringRef::fromUnits(std::u16string_view(units_)) : NMBStringRef();
}

bool ttJoinedText::joinInto(NMBStringRef* field) const noexcept
{
    if (!any_) return false;
    if (field->isNull()) {
        *field = string();
        return !field->isNull();
    }
    return joinBehind(field, units_, cap_);
}

uint16_t ttYearOfDate(std::u16string_view units) noexcept
{
    // Day, month or time numbers have fewer digits; a compact date (YYYYMMDD) has eight.
    constexpr size_t kCompactDateDigits = 8;
    constexpr uint16_t kFirstYear = 1000;
    constexpr uint16_t kLastYear = 2999;
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (size_t at = 0; at < units.size();) {
        if (!isDigit(units[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < units.size() && isDigit(units[end])) ++end;
        if (end - at == kYearDigits || end - at == kCompactDateDigits) {
            uint16_t year = 0;
            for (size_t i = at; i < at + kYearDigits; ++i) year = static_cast<uint16_t>(year * 10 + (units[i] - u'0'));
            if (year >= kFirstYear && year <= kLastYear) return year;
        }
        at = end;
    }
    return 0;
}

uint16_t ttYearOfDate(const NMBStringRef& text) noexcept { return ttYearOfDate(text.view()); }

uint16_t ttYearOfDate(const uint8_t* bytes, size_t count) noexcept
{
    constexpr size_t kLongestField = 64;  // a year or date field, not a text
    char16_t units[kLongestField];
    if (bytes == nullptr) return 0;
    const size_t n = std::min(count, kLongestField);
    std::copy(bytes, bytes + n, units);
    return ttYearOfDate(std::u16string_view(units, n));
}

void ttDecodeNumberPair(const NMBStringRef& text, uint16_t* number, uint16_t* amount) noexcept
{
    *number = 0;
    *amount = 0;
    if (text.isNull()) return;
    const std::u16string_view units = text.view();
    const size_t slash = units.find(u'/');
    if (slash == std::u16string_view::npos) {
        *number = low16(NMBStringGetIntValue(text));
        return;
    }
    const auto k = static_cast<int32_t>(slash);
    *number = low16(NMBStringGetIntValue(NMBStringCreateWithSubstring(text, 0, k)));
    *amount = low16(NMBStringGetIntValue(NMBStringCreateWithSubstring(text, k + 1, NMBStringGetLength(text) - k - 1)));
}

bool ttListTagItem(audioRecord* record, std::string_view key, NMBStringRef value) noexcept
{
    if (record == nullptr || key.size() > INT32_MAX) return false;
    recordTagItem item;
    item.key = NMBStringFromUTF8(key.data(), static_cast<int32_t>(key.size()));
    item.value = std::move(value);
    if (item.key.isNull() || item.value.isNull()) return false;
    return amdAppendCapped(&record->extras.tags, std::move(item), kMaxTagItems);
}

bool ttListBinaryTagItem(audioRecord* record, std::string_view key, uint64_t size) noexcept
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "<%llu bytes>", static_cast<unsigned long long>(size));
    return ttListTagItem(record, key, NMBStringFromCString(text, length));
}

void ttAdoptTags(audioRecord* record, audioRecord* formatTags, uint16_t tagCode) noexcept
{
    if (record == nullptr || record->tagKind != amdTagNone || !holdsTags(*formatTags)) return;
    for (NMBStringRef audioRecord::*field : kTextFields) record->*field = std::move(formatTags->*field);
    for (uint16_t audioRecord::*field : kNumberFields) record->*field = formatTags->*field;
    record->tagKind = tagCode;
}

NMBStringRef ttFourCharKey(uint32_t code) noexcept
{
    constexpr int kCharacters = 4;
    char16_t units[kCharacters];
    for (int i = 0; i < kCharacters; ++i) units[i] = static_cast<char16_t>(code >> (8 * (kCharacters - 1 - i)) & 0xFFu);
    return NMBStringFromUTF16(units, kCharacters);
}

bool ttListTagItem(audioRecord* record, NMBStringRef key, NMBStringRef value) noexcept
{
    if (record == nullptr || key.isNull() || value.isNull()) return false;
    return amdAppendCapped(&record->extras.tags, recordTagItem{std::move(key), std::move(value)}, kMaxTagItems);
}
