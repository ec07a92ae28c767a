#pragma once
// Media players over MPRIS on the session bus. Every question is asynchronous with a short
// timeout and at most one is open per player, so a player that hangs never holds up the window.

#include "app/platform/mediaPlayerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <map>
#include <set>

class QDBusPendingCallWatcher;

class MprisPlayerSource : public MediaPlayerSource {
    Q_OBJECT

public:
    // A player still silent after this is said not to answer; its question stays open.
    static constexpr int kSilentAfterMilliseconds = 200;
    // A slow player is waited for without blocking, and followed once it answers.
    static constexpr int kCallTimeoutMilliseconds = 25000;
    // A bus with more players than this is not a desktop anyone uses; the rest are not asked.
    static constexpr size_t kMaxPlayers = 64;
    static inline const QString kBusNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
    // Forwards whichever player was active last; the player itself is followed when it is there.
    static inline const QString kForwarderName = QStringLiteral("playerctld");

    // preferredPlayer gives the setting: a name after the prefix, or "" for any player.
    MprisPlayerSource(const QDBusConnection& bus, std::function<QString()> preferredPlayer, QObject* parent = nullptr);

    bool isPlayerRunning() const override;
    void askPlayers() override;
    std::optional<Followed> followedPlayer() const override;
    bool settled() const override;
    QList<PlayerChoice> playerChoices() const override;

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);

private:
    struct Player {
        QString playbackStatus;
        PlayerTrack track;
        QString identity;
        bool answered = false;
        bool failed = false;
        // Answered with an error, as the forwarder does while it forwards no player.
        bool refused = false;
        bool questionOpen = false;
        QElapsedTimer asked;
        // Tells this owner of the name from an earlier one whose answer may still come.
        uint64_t owner = 0;
        QString uniqueName;  // the sender of its signals, when known
        std::optional<HeardPosition> position;
    };

    void askForPlayers();
    bool isPreferred(const QString& busName) const;
    bool considerPlayer(const QString& busName, const QString& uniqueName);
    void addPlayer(const QString& busName, const QString& uniqueName);
    void askPlayer(const QString& busName, Player& player);
    void askIdentity(const QString& busName, const Player& player);
    Player* playerOf(const QString& busName, uint64_t owner);
    void playerAnswered(const QString& busName, uint64_t owner, QDBusPendingCallWatcher* watcher);
    const QString* followedBusName() const;
    void noteFollowedPlayer();

    QDBusConnection bus_;
    std::function<QString()> preferredPlayer_;
    // Names beyond the cap, kept in a bounded set so that one can move up when a player leaves.
    static constexpr size_t kMaxWaitingNames = 100000;
    std::map<QString, Player> players_;
    std::set<QString> waiting_;
    QString lastAskedInTurn_;
    bool listed_ = false;
    QString followed_;
    QString followedHeard_;
    uint64_t owners_ = 0;
};

// The bus name's end without the instance suffix that players add when several run
// ("vlc.instance31303" is "vlc").
QString playerSettingOfBusName(const QString& busName);
