#pragma once
// Timed lyrics in LRC form ("[01:02.50]a line"), which lyrics fetchers and taggers store in the
// plain lyrics field of every tag kind: one parser for every reader that sets the lyrics.

#include "metadata/audioRecord.h"

#include <vector>

// The timed lines of LRC text appended to *lines in time order (lines of one time in the text's
// order), until the list holds kMaxSyncedLines. A line starts with one or more stamps [m:ss],
// [m:ss.f], [m:ss.ff] or [m:ss.fff] (a ':' may stand for the '.'; minutes up to 4 digits,
// seconds below 60); each stamp gives the line's text at its time. An [offset:±ms] tag shows
// every line that much earlier (never before 0). Word stamps <m:ss.ff> inside a text are dropped
// and the text trimmed. Lines without a leading stamp and ID tags such as [ar:…] give nothing.
// False, with *lines untouched, when the text holds no timed line.
bool amdSyncedLyricsFromLrc(const NMBStringRef& lyrics, std::vector<recordSyncedLine>* lines) noexcept;
