#include "metadata/tags/chapterList.h"

#include <algorithm>

namespace {

constexpr size_t kMostHourDigits = 6;
constexpr size_t kMostFractionDigits = 9;

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The run of digits at text[*at], of first up to most digits; false when none is there.
bool digitsAt(std::u16string_view text, size_t* at, size_t most, uint64_t* value, size_t* count)
{
    *value = 0;
    *count = 0;
    while (*at < text.size() && isDigit(text[*at])) {
        if (++*count > most) return false;
        *value = *value * 10 + (text[*at] - u'0');
        ++*at;
    }
    return *count > 0;
}

}  // namespace

std::optional<uint64_t> amdChapterTimeOfText(std::u16string_view text) noexcept
{
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    uint64_t parts[3] = {};
    size_t fields = 0;
    size_t at = 0;
    for (;;) {
        size_t count = 0;
        if (fields == 3 || !digitsAt(text, &at, fields == 0 ? kMostHourDigits : 2, &parts[fields], &count))
            return std::nullopt;
        if (fields > 0 && (count != 2 || parts[fields] >= 60)) return std::nullopt;
        ++fields;
        if (at == text.size() || text[at] != u':') break;
        ++at;
    }
    if (fields < 2) return std::nullopt;
    uint64_t milliseconds = 0;
    if (at < text.size()) {
        if (text[at] != u'.') return std::nullopt;
        ++at;
        uint64_t fraction = 0;
        size_t count = 0;
        if (!digitsAt(text, &at, kMostFractionDigits, &fraction, &count) || at != text.size()) return std::nullopt;
        for (; count < 3; ++count) fraction *= 10;
        for (; count > 3; --count) fraction /= 10;
        milliseconds = fraction;
    }
    const uint64_t hours = fields == 3 ? parts[0] : 0;
    const uint64_t minutes = fields == 3 ? parts[1] : parts[0];
    const uint64_t seconds = fields == 3 ? parts[2] : parts[1];
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

void amdCloseChapters(std::vector<recordChapter>* chapters, uint64_t durationMs) noexcept
{
    if (chapters == nullptr) return;
    if (durationMs > 0) {
        std::erase_if(*chapters, [&](const recordChapter& chapter) { return chapter.startMs > durationMs; });
    }
    for (size_t i = 0; i < chapters->size(); ++i) {
        recordChapter& chapter = (*chapters)[i];
        if (!chapter.endMs) {
            const uint64_t end = i + 1 < chapters->size() ? (*chapters)[i + 1].startMs : durationMs;
            if (end > chapter.startMs) chapter.endMs = end;
        }
        if (durationMs > 0 && chapter.endMs && *chapter.endMs > durationMs) chapter.endMs = durationMs;
    }
}
