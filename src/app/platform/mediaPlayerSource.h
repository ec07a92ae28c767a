#pragma once
// What stands in for the music player of the desktop: media players on the session bus.

#include "foundation/stringEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class MediaPlayerSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a player is on the bus: the one named in the settings, else any.
    virtual bool isPlayerRunning() const = 0;
    // The followed player's answer that arrived since the last call: the path of its current
    // track, or the null string when it plays nothing that is a file. No answer when none came.
    // Asks again unless a question is still open.
    virtual std::optional<NMBStringRef> takeFreshAnswer() = 0;
    // The player followed, for the status line; "" when there is none.
    virtual QString followedPlayerName() const = 0;
    // The players on the bus, by the names the setting uses.
    virtual QStringList playerNames() const = 0;

signals:
    // A player came or went, or the followed one changed its track.
    void playersChanged();
    void answerArrived();
};
