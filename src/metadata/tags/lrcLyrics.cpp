// LRC lyrics: time stamps at the starts of lines, an offset tag, word stamps inside the texts.

#include "metadata/tags/lrcLyrics.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMostMinuteDigits = 4;
constexpr size_t kMostSecondDigits = 2;
constexpr size_t kMostFractionDigits = 3;
constexpr size_t kMostOffsetDigits = 9;  // below 1e9 ms: no product below can overflow
constexpr uint64_t kSecondsPerMinute = 60;
constexpr uint64_t kMillisecondsPerSecond = 1000;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\uFEFF'; }

// One to `most` digits at *at, and no further digit behind them: their value, *at behind them.
std::optional<uint64_t> digitsAt(std::u16string_view text, size_t* at, size_t most, size_t* count = nullptr)
{
    size_t n = 0;
    uint64_t value = 0;
    while (*at + n < text.size() && n < most && isDigit(text[*at + n])) {
        value = value * 10 + static_cast<uint64_t>(text[*at + n] - u'0');
        ++n;
    }
    if (n == 0 || (*at + n < text.size() && isDigit(text[*at + n]))) return std::nullopt;
    *at += n;
    if (count != nullptr) *count = n;
    return value;
}

// "m:ss", "m:ss.f", "m:ss.ff" or "m:ss.fff" (':' for '.' too) opened at *at and closed by
// `close`: its milliseconds, with *at behind the close.
std::optional<uint64_t> stampAt(std::u16string_view text, size_t* at, char16_t open, char16_t close)
{
    size_t p = *at;
    if (p >= text.size() || text[p] != open) return std::nullopt;
    ++p;
    const std::optional<uint64_t> minutes = digitsAt(text, &p, kMostMinuteDigits);
    if (!minutes || p >= text.size() || text[p] != u':') return std::nullopt;
    ++p;
    const std::optional<uint64_t> seconds = digitsAt(text, &p, kMostSecondDigits);
    if (!seconds || *seconds >= kSecondsPerMinute || p >= text.size()) return std::nullopt;
    uint64_t milliseconds = (*minutes * kSecondsPerMinute + *seconds) * kMillisecondsPerSecond;
    if (text[p] == u'.' || text[p] == u':') {
        ++p;
        size_t digits = 0;
        const std::optional<uint64_t> fraction = digitsAt(text, &p, kMostFractionDigits, &digits);
        if (!fraction) return std::nullopt;
        milliseconds += *fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
    }
    if (p >= text.size() || text[p] != close) return std::nullopt;
    *at = p + 1;
    return milliseconds;
}

// "[offset:+500]" (the sign optional) as the whole line: its milliseconds.
std::optional<int64_t> offsetOfLine(std::u16string_view line)
{
    constexpr std::u16string_view kOpen = u"[offset:";
    if (line.size() < kOpen.size()) return std::nullopt;
    for (size_t i = 0; i < kOpen.size(); ++i) {
        const char16_t c = line[i] >= u'A' && line[i] <= u'Z' ? static_cast<char16_t>(line[i] + 32) : line[i];
        if (c != kOpen[i]) return std::nullopt;
    }
    size_t p = kOpen.size();
    while (p < line.size() && isBlank(line[p])) ++p;
    bool negative = false;
    if (p < line.size() && (line[p] == u'+' || line[p] == u'-')) negative = line[p++] == u'-';
    const std::optional<uint64_t> value = digitsAt(line, &p, kMostOffsetDigits);
    while (p < line.size() && isBlank(line[p])) ++p;
    if (!value || p >= line.size() || line[p] != u']') return std::nullopt;
    return negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
}

// The text behind a line's stamps: word stamps dropped, blanks at both ends trimmed.
NMBStringRef textOf(std::u16string_view rest)
{
    std::u16string text;
    text.reserve(rest.size());
    for (size_t p = 0; p < rest.size();) {
        size_t behind = p;
        if (rest[p] == u'<' && stampAt(rest, &behind, u'<', u'>')) {
            p = behind;
            continue;
        }
        text.push_back(rest[p++]);
    }
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return NMBStringRef::fromUnits(
        first < last ? std::u16string_view(&*first, static_cast<size_t>(last - first)) : std::u16string_view(u""));
}

struct TimedLine {
    uint64_t timeMs = 0;
    NMBStringRef text;
};

// The stamps that lead one line, each with the line's text, onto timed (up to kMaxSyncedLines).
void addLine(std::u16string_view line, std::vector<TimedLine>* timed)
{
    size_t p = 0;
    while (p < line.size() && isBlank(line[p])) ++p;
    std::vector<uint64_t> stamps;
    for (;;) {
        const std::optional<uint64_t> stamp = stampAt(line, &p, u'[', u']');
        if (!stamp) break;
        stamps.push_back(*stamp);
        size_t next = p;
        while (next < line.size() && isBlank(line[next])) ++next;
        if (next < line.size() && line[next] == u'[') p = next;
    }
    if (stamps.empty()) return;
    const NMBStringRef text = textOf(line.substr(p));
    for (const uint64_t stamp : stamps) {
        if (timed->size() >= kMaxSyncedLines) return;
        timed->push_back({stamp, text});
    }
}

}  // namespace

bool amdSyncedLyricsFromLrc(const NMBStringRef& lyrics, std::vector<recordSyncedLine>* lines) noexcept
{
    if (lines == nullptr || lyrics.isNull()) return false;
    const std::u16string_view all = lyrics.view();
    try {
        std::vector<TimedLine> timed;
        int64_t offset = 0;
        for (size_t start = 0; start < all.size();) {
            const size_t end = std::min(all.find_first_of(u"\r\n", start), all.size());
            const std::u16string_view line = all.substr(start, end - start);
            if (const std::optional<int64_t> lineOffset = offsetOfLine(line)) offset = *lineOffset;
            addLine(line, &timed);
            start = end + 1;
        }
        if (timed.empty()) return false;
        std::stable_sort(
            timed.begin(), timed.end(), [](const TimedLine& a, const TimedLine& b) { return a.timeMs < b.timeMs; });
        const uint64_t shift = static_cast<uint64_t>(offset < 0 ? -offset : offset);
        for (TimedLine& line : timed) {
            uint64_t time = line.timeMs;
            if (offset > 0) time = time > shift ? time - shift : 0;
            if (offset < 0) time += shift;
            if (!amdAppendCapped(lines, recordSyncedLine{time, std::move(line.text)}, kMaxSyncedLines)) break;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
