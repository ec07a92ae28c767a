#pragma once
// Where a player is in its track, as last heard and carried forward while it plays, and the times
// that the window shows for chapters and synced lyrics.

#include "metadata/audioRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// "3:25.120", or "1:02:03.456" from an hour on.
QString playTimeText(uint64_t ms);

// What a player said of its position: the position and rate, and when it was heard (the
// window's clock, in ms).
struct HeardPosition {
    int64_t positionUs = 0;
    double rate = 1.0;
    bool playing = false;
    int64_t heardAtMs = 0;
};

// The monotonic clock that positions are heard and carried forward by, in ms.
int64_t monotonicMs();

// The position now, carried forward from what was heard while the player plays; never below 0.
int64_t positionNowMs(const HeardPosition& heard, int64_t nowMs);

// The index of the line sung at that time: the last line that starts at or before it; -1 before
// the first. Lines as the file stores them, in any order.
int syncedLineAt(const std::vector<recordSyncedLine>& lines, int64_t positionMs);
