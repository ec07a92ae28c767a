#include "app/platform/mprisPlayerSource.h"

#include "app/qtStrings.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QVariantMap mapOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// xesam:url is a string; a few players send it as a list of one.
QString urlOfMetadata(const QVariantMap& metadata)
{
    const QVariant url = metadata.value(QStringLiteral("xesam:url"));
    if (url.canConvert<QDBusArgument>()) {
        const QStringList urls = qdbus_cast<QStringList>(url.value<QDBusArgument>());
        return urls.isEmpty() ? QString() : urls.front();
    }
    if (url.typeId() == QMetaType::QStringList) {
        const QStringList urls = url.toStringList();
        return urls.isEmpty() ? QString() : urls.front();
    }
    return url.toString();
}

}  // namespace

MprisPlayerSource::MprisPlayerSource(
    const QDBusConnection& bus, std::function<QString()> preferredPlayer, QObject* parent)
    : MediaPlayerSource(parent), bus_(bus), preferredPlayer_(std::move(preferredPlayer))
{
    if (!bus_.isConnected()) return;
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(onNameOwnerChanged(QString, QString, QString)));
    // A player that says its track changed is asked at once, instead of at the next tick.
    bus_.connect(QString(), kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QDBusMessage)));
    askForPlayers();
}

void MprisPlayerSource::askForPlayers()
{
    const QDBusMessage listNames = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(listNames, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isError()) return;
        bool added = false;
        for (const QString& name : reply.value()) {
            if (!name.startsWith(kBusNamePrefix) || players_.count(name) != 0) continue;
            players_.emplace(name, Player());
            added = true;
        }
        if (!added) return;
        askPlayers();
        emit playersChanged();
    });
}

void MprisPlayerSource::onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(kBusNamePrefix)) return;
    Q_UNUSED(oldOwner);
    if (newOwner.isEmpty()) {
        players_.erase(name);
    } else {
        // A new owner is a new player: what the old one answered no longer holds.
        Player& player = players_[name] = Player();
        player.owner = ++owners_;
        askPlayer(name, player);
    }
    noteFollowedPlayer();
    emit playersChanged();
}

void MprisPlayerSource::onPropertiesChanged(const QDBusMessage& message)
{
    if (message.arguments().value(0).toString() != kPlayerInterface) return;
    askPlayers();
}

void MprisPlayerSource::askPlayers()
{
    for (auto& [busName, player] : players_) askPlayer(busName, player);
}

void MprisPlayerSource::askPlayer(const QString& busName, Player& player)
{
    if (player.questionOpen) return;
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(busName, kPlayerPath, kPropertiesInterface, QStringLiteral("GetAll"));
    getAll << kPlayerInterface;
    // A player that has just left must not be started again by bus activation.
    getAll.setAutoStartService(false);
    player.questionOpen = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(getAll, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, busName, owner = player.owner](
            QDBusPendingCallWatcher* finished) { playerAnswered(busName, owner, finished); });
}

void MprisPlayerSource::playerAnswered(const QString& busName, uint64_t owner, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const auto found = players_.find(busName);
    if (found == players_.end() || found->second.owner != owner) return;
    Player& player = found->second;
    player.questionOpen = false;
    const QDBusPendingReply<QVariantMap> reply = *watcher;
    // A player that did not answer in time has said nothing new.
    if (reply.isError()) return;
    const QVariantMap properties = reply.value();
    player.playbackStatus = properties.value(QStringLiteral("PlaybackStatus")).toString();
    player.trackPath = pathFromFileUrl(urlOfMetadata(mapOf(properties.value(QStringLiteral("Metadata")))));
    player.answered = true;
    noteFollowedPlayer();
    if (followed_ == busName) {
        const bool changed = !(player.trackPath == followedPath_);
        followedPath_ = player.trackPath;
        fresh_ = true;
        if (changed) emit answerArrived();
    }
}

const QString* MprisPlayerSource::followedBusName() const
{
    const QString preferred = preferredPlayer_ ? preferredPlayer_() : QString();
    if (!preferred.isEmpty()) {
        const auto found = players_.find(kBusNamePrefix + preferred);
        return found == players_.end() ? nullptr : &found->first;
    }
    for (const QString& status : {QStringLiteral("Playing"), QStringLiteral("Paused")})
        for (const auto& [busName, player] : players_)
            if (player.playbackStatus == status) return &busName;
    return players_.empty() ? nullptr : &players_.begin()->first;
}

void MprisPlayerSource::noteFollowedPlayer()
{
    const QString* busName = followedBusName();
    const QString followed = busName ? *busName : QString();
    if (followed == followed_) return;
    followed_ = followed;
    followedPath_ = NMBStringRef();
    fresh_ = false;
    if (busName) {
        const Player& player = players_.at(followed);
        if (player.answered) {
            followedPath_ = player.trackPath;
            fresh_ = true;
            emit answerArrived();
        }
    }
    emit playersChanged();
}

bool MprisPlayerSource::isPlayerRunning() const { return followedBusName() != nullptr; }

std::optional<NMBStringRef> MprisPlayerSource::takeFreshAnswer()
{
    askPlayers();
    noteFollowedPlayer();
    if (!fresh_) return std::nullopt;
    fresh_ = false;
    return followedPath_;
}

QString MprisPlayerSource::followedPlayerName() const
{
    const QString* busName = followedBusName();
    return busName ? busName->mid(kBusNamePrefix.size()) : QString();
}

QStringList MprisPlayerSource::playerNames() const
{
    QStringList names;
    for (const auto& entry : players_) names.push_back(entry.first.mid(kBusNamePrefix.size()));
    return names;
}
