#include "metadata/tags/cueSheet.h"

#include <new>
#include <optional>

namespace {

constexpr uint64_t kFramesPerSecond = 75;
constexpr size_t kMostMinuteDigits = 5;

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }
bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == u'\r')) text.remove_suffix(1);
    return text;
}

// The first word of the text, which the rest follows behind blanks.
std::u16string_view firstWord(std::u16string_view text, std::u16string_view* rest)
{
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    *rest = trimmed(text.substr(end));
    return text.substr(0, end);
}

bool wordIs(std::u16string_view word, std::string_view upper)
{
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char16_t unit = word[i] >= u'a' && word[i] <= u'z' ? static_cast<char16_t>(word[i] - 32) : word[i];
        if (unit != static_cast<char16_t>(upper[i])) return false;
    }
    return true;
}

// Digits of count between 1 and most, and nothing else.
std::optional<uint64_t> numberOf(std::u16string_view text, size_t most)
{
    if (text.empty() || text.size() > most) return std::nullopt;
    uint64_t value = 0;
    for (const char16_t unit : text) {
        if (!isDigit(unit)) return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

// "mm:ss:ff" in milliseconds.
std::optional<uint64_t> indexTime(std::u16string_view text)
{
    const size_t first = text.find(u':');
    const size_t second = first == std::u16string_view::npos ? first : text.find(u':', first + 1);
    if (second == std::u16string_view::npos) return std::nullopt;
    const std::optional<uint64_t> minutes = numberOf(text.substr(0, first), kMostMinuteDigits);
    const std::optional<uint64_t> seconds = numberOf(text.substr(first + 1, second - first - 1), 2);
    const std::optional<uint64_t> frames = numberOf(text.substr(second + 1), 2);
    if (!minutes || !seconds || !frames || *seconds >= 60 || *frames >= kFramesPerSecond) return std::nullopt;
    return (*minutes * 60 + *seconds) * 1000 + *frames * 1000 / kFramesPerSecond;
}

// A TITLE's text: in quotes, or the rest of the line.
std::u16string_view titleOf(std::u16string_view rest)
{
    if (rest.size() >= 1 && rest.front() == u'"') {
        rest.remove_prefix(1);
        const size_t quote = rest.find(u'"');
        return quote == std::u16string_view::npos ? rest : rest.substr(0, quote);
    }
    return rest;
}

struct Track {
    std::optional<uint64_t> startMs;
    NMBStringRef title;
};

}  // namespace

bool amdCueSheetChapters(std::u16string_view sheet, std::vector<recordChapter>* chapters) noexcept
{
    if (chapters == nullptr) return false;
    std::vector<recordChapter> found;
    Track track;
    bool inTrack = false;
    int files = 0;
    const auto close = [&] {
        if (inTrack && track.startMs)
            amdAppendCapped(&found, recordChapter{*track.startMs, std::nullopt, std::move(track.title)}, kMaxChapters);
        track = Track{};
        inTrack = false;
    };
    size_t at = 0;
    while (at <= sheet.size()) {
        size_t end = sheet.find(u'\n', at);
        if (end == std::u16string_view::npos) end = sheet.size();
        std::u16string_view rest;
        const std::u16string_view word = firstWord(trimmed(sheet.substr(at, end - at)), &rest);
        at = end + 1;
        if (wordIs(word, "FILE")) {
            // The times of a second file count from its own start, not from this stream's.
            if (++files > 1) break;
        } else if (wordIs(word, "TRACK")) {
            close();
            inTrack = true;
        } else if (inTrack && wordIs(word, "TITLE")) {
            track.title = NMBStringRef::fromUnits(titleOf(rest));
        } else if (inTrack && wordIs(word, "INDEX") && !track.startMs) {
            std::u16string_view time;
            const std::optional<uint64_t> number = numberOf(firstWord(rest, &time), 2);
            if (number == 1) track.startMs = indexTime(time);
        }
    }
    close();
    if (found.empty()) return false;
    chapters->swap(found);
    return true;
}
