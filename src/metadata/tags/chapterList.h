#pragma once
// Chapter lists as readers gather them: the time stamps that tags write as text, and the ends
// that a list of starts implies once the stream's length is known.

#include "metadata/audioRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// "HH:MM:SS.mmm", as Vorbis CHAPTERnnn comments hold it: hours of up to six digits, minutes and
// seconds of two below 60, and a fraction of up to nine digits (cut to milliseconds); "MM:SS.mmm"
// too. Null for anything else.
std::optional<uint64_t> amdChapterTimeOfText(std::u16string_view text) noexcept;

// The list as the file gave it, its ends filled in: a chapter without an end ends where the next
// one starts, the last one at the stream's end, when that is after its start. With a known length
// (durationMs above 0) a chapter that starts past it is dropped and no end stays past it.
void amdCloseChapters(std::vector<recordChapter>* chapters, uint64_t durationMs) noexcept;
