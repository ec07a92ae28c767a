#pragma once
// What stands in for the music player of the desktop: media players on the session bus.

#include "app/platform/followedSource.h"
#include "app/playPosition.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// A player as the preferences offer it.
struct PlayerChoice {
    QString setting;   // what the setting "player" stores: the bus name's end, without an instance
    QString identity;  // what the player calls itself
};

class MediaPlayerSource : public QObject, public FollowedSource {
    Q_OBJECT

public:
    using QObject::QObject;

    // The followed player as last heard.
    struct Followed {
        QString busName;
        QString name;  // its Identity, or the bus name's end before it answered
        bool answered = false;
        bool silent = false;  // asked, and not answered in time
        bool stopped = false;
        PlayerTrack track;
        // Where it is in the track, when it says so.
        std::optional<HeardPosition> position;
    };

    // Whether a player is on the bus: the one named in the settings, else any.
    virtual bool isPlayerRunning() const = 0;
    // Sends the questions of a tick, unless one is still open; the answers come later.
    virtual void askPlayers() = 0;
    virtual std::optional<Followed> followedPlayer() const = 0;
    // Whether every player found has answered once or failed to.
    virtual bool settled() const = 0;
    virtual QList<PlayerChoice> playerChoices() const = 0;

    // Media players know no selection: both player kinds follow the current track.
    SourceAnswer currentAnswer() override;
    QString followingText() const override;

signals:
    // A player came or went, or the followed one changed its track.
    void playersChanged();
    void answerArrived();
    // The followed player told its position: an answer, or a jump (Seeked).
    void positionHeard();

private:
    QString lastHeard_;
    uint64_t revision_ = 0;
};
