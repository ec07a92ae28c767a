#pragma once
// Cue sheets as text, as an embedded CUESHEET tag holds one: its tracks as chapters.

#include "metadata/audioRecord.h"

#include <string_view>
#include <vector>

// The tracks of the sheet's first FILE as chapters, in the sheet's order: each TRACK's INDEX 01
// (mm:ss:ff, in frames of 1/75 s) as its start and its TITLE; no ends. A track without INDEX 01
// gives none, nor do tracks past kMaxChapters. False, with *chapters untouched, when no track
// gives one.
bool amdCueSheetChapters(std::u16string_view sheet, std::vector<recordChapter>* chapters) noexcept;
