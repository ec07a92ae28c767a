#pragma once
// Media players over MPRIS on the session bus. Every question is asynchronous with a short
// timeout and at most one is open per player, so a player that hangs never holds up the window.

#include "app/platform/mediaPlayerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <functional>
#include <map>

class QDBusPendingCallWatcher;

class MprisPlayerSource : public MediaPlayerSource {
    Q_OBJECT

public:
    static constexpr int kCallTimeoutMilliseconds = 200;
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

private:
    struct Player {
        QString playbackStatus;
        PlayerTrack track;
        QString identity;
        bool answered = false;
        bool failed = false;
        bool questionOpen = false;
        // Tells this owner of the name from an earlier one whose answer may still come.
        uint64_t owner = 0;
    };

    void askForPlayers();
    void addPlayer(const QString& busName);
    void askPlayer(const QString& busName, Player& player);
    void askIdentity(const QString& busName, const Player& player);
    Player* playerOf(const QString& busName, uint64_t owner);
    void playerAnswered(const QString& busName, uint64_t owner, QDBusPendingCallWatcher* watcher);
    const QString* followedBusName() const;
    void noteFollowedPlayer();

    QDBusConnection bus_;
    std::function<QString()> preferredPlayer_;
    std::map<QString, Player> players_;
    bool listed_ = false;
    QString followed_;
    QString followedHeard_;
    uint64_t owners_ = 0;
};

// The bus name's end without the instance suffix that players add when several run
// ("vlc.instance31303" is "vlc").
QString playerSettingOfBusName(const QString& busName);
