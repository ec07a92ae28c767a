#pragma once
// What the window can follow: the files copied in the file manager, or a media player's track.

#include "app/platform/pathTexts.h"

#include <QString>

#include <cstdint>
#include <optional>

struct SourceAnswer {
    // The paths the source names now; no list when it names none.
    std::optional<PathList> paths;
    // Why the source names no one file, for the status line; empty when there is nothing to say.
    QString blankReason;
    // Changes whenever the source's answer changes, also to the same path (a new copy, a new
    // track); 0 until the source first answered.
    uint64_t revision = 0;
    // False while the source is still finding out what it has to say (a player not yet asked).
    bool settled = true;
};

class FollowedSource {
public:
    virtual ~FollowedSource() = default;
    // The answer as last heard; never waits for the desktop.
    virtual SourceAnswer currentAnswer() = 0;
    // What the status line says while this source is followed.
    virtual QString followingText() const = 0;
};
