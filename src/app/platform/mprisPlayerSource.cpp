#include "app/platform/mprisPlayerSource.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QVariantMap mapOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// The metadata with D-Bus types turned into plain ones, as playerTrackOfMetadata takes them.
QVariantMap plainMetadata(const QVariantMap& metadata)
{
    QVariantMap plain;
    for (auto entry = metadata.constBegin(); entry != metadata.constEnd(); ++entry) {
        const QVariant& value = entry.value();
        if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
            plain.insert(entry.key(), value.value<QDBusObjectPath>().path());
        else if (value.userType() == qMetaTypeId<QDBusArgument>())
            plain.insert(entry.key(), qdbus_cast<QStringList>(value.value<QDBusArgument>()));
        else
            plain.insert(entry.key(), value);
    }
    return plain;
}

}  // namespace

QString playerSettingOfBusName(const QString& busName)
{
    QString name = busName.startsWith(MprisPlayerSource::kBusNamePrefix)
        ? busName.mid(MprisPlayerSource::kBusNamePrefix.size())
        : busName;
    const qsizetype instance = name.indexOf(QLatin1String(".instance"));
    if (instance > 0) name.truncate(instance);
    return name;
}

MprisPlayerSource::MprisPlayerSource(
    const QDBusConnection& bus, std::function<QString()> preferredPlayer, QObject* parent)
    : MediaPlayerSource(parent), bus_(bus), preferredPlayer_(std::move(preferredPlayer))
{
    if (!bus_.isConnected()) {
        listed_ = true;
        return;
    }
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(onNameOwnerChanged(QString, QString, QString)));
    // A player that says its track changed is asked at once, instead of at the next tick.
    bus_.connect(QString(), kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QDBusMessage)));
    // Position changes without PropertiesChanged; a jump is told by Seeked.
    bus_.connect(
        QString(), kPlayerPath, kPlayerInterface, QStringLiteral("Seeked"), this, SLOT(onSeeked(QDBusMessage)));
    askForPlayers();
}

void MprisPlayerSource::askForPlayers()
{
    const QDBusMessage listNames = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(listNames, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        listed_ = true;
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isError()) return;
        for (const QString& name : reply.value())
            if (name.startsWith(kBusNamePrefix)) considerPlayer(name, QString());
        emit playersChanged();
    });
}

bool MprisPlayerSource::isPreferred(const QString& busName) const
{
    const QString preferred = preferredPlayer_ ? preferredPlayer_() : QString();
    return !preferred.isEmpty() &&
        (playerSettingOfBusName(busName) == preferred || busName == kBusNamePrefix + preferred);
}

// Beyond the cap a name waits, unless the settings name it; it moves up when a player leaves.
bool MprisPlayerSource::considerPlayer(const QString& busName, const QString& uniqueName)
{
    if (players_.count(busName) != 0) return false;
    if (players_.size() >= kMaxPlayers && !isPreferred(busName)) {
        if (waiting_.size() < kMaxWaitingNames) waiting_.insert(busName);
        return false;
    }
    waiting_.erase(busName);
    addPlayer(busName, uniqueName);
    return true;
}

void MprisPlayerSource::addPlayer(const QString& busName, const QString& uniqueName)
{
    Player& player = players_[busName] = Player();
    player.owner = ++owners_;
    player.uniqueName = uniqueName;
    askIdentity(busName, player);
    askPlayer(busName, player);
}

void MprisPlayerSource::onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(kBusNamePrefix)) return;
    Q_UNUSED(oldOwner);
    // A new owner is a new player: what the old one answered no longer holds.
    const bool wasConsidered = players_.erase(name) != 0;
    waiting_.erase(name);
    if (!newOwner.isEmpty()) {
        if (!considerPlayer(name, newOwner) && !wasConsidered) return;
    } else if (!wasConsidered) {
        return;
    } else if (!waiting_.empty()) {
        considerPlayer(*waiting_.begin(), QString());
    }
    noteFollowedPlayer();
    emit playersChanged();
}

void MprisPlayerSource::onPropertiesChanged(const QDBusMessage& message)
{
    if (message.arguments().value(0).toString() != kPlayerInterface) return;
    // The player that spoke, when its unique name is known; else every player considered.
    bool known = false;
    for (auto& [busName, player] : players_)
        if (player.uniqueName == message.service()) {
            known = true;
            askPlayer(busName, player);
        }
    if (!known)
        for (auto& [busName, player] : players_) askPlayer(busName, player);
}

void MprisPlayerSource::onSeeked(const QDBusMessage& message)
{
    bool ok = false;
    const qlonglong positionUs = message.arguments().value(0).toLongLong(&ok);
    const QString* followed = followedBusName();
    if (!ok || !followed) return;
    Player& player = players_.at(*followed);
    // Another player's jump, or one whose sender is not known yet: the followed player is asked.
    if (player.uniqueName != message.service()) {
        askPlayer(*followed, player);
        return;
    }
    HeardPosition heard = player.position.value_or(HeardPosition());
    heard.positionUs = positionUs;
    heard.heardAtMs = monotonicMs();
    player.position = heard;
    emit positionHeard();
}

void MprisPlayerSource::askPlayers()
{
    // A tick asks the followed player, and one other in turn: others speak up when they change,
    // and those that never do are still heard every few seconds.
    const QString* followed = followedBusName();
    if (!followed && !waiting_.empty() && preferredPlayer_ && !preferredPlayer_().isEmpty()) {
        // The settings changed to a player beyond the cap.
        const auto named =
            std::find_if(waiting_.cbegin(), waiting_.cend(), [this](const QString& name) { return isPreferred(name); });
        if (named != waiting_.cend()) considerPlayer(*named, QString());
        followed = followedBusName();
    }
    if (followed) askPlayer(*followed, players_.at(*followed));
    if (players_.empty()) return;
    auto next = players_.upper_bound(lastAskedInTurn_);
    if (next == players_.end()) next = players_.begin();
    lastAskedInTurn_ = next->first;
    askPlayer(next->first, next->second);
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
    player.asked.start();
    // The forwarder's Identity is the player it forwards, which changes.
    if (playerSettingOfBusName(busName) == kForwarderName) askIdentity(busName, player);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(getAll, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, busName, owner = player.owner](
            QDBusPendingCallWatcher* finished) { playerAnswered(busName, owner, finished); });
}

void MprisPlayerSource::askIdentity(const QString& busName, const Player& player)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(busName, kPlayerPath, kPropertiesInterface, QStringLiteral("Get"));
    get << kRootInterface << QStringLiteral("Identity");
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, busName, owner = player.owner](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            Player* asked = playerOf(busName, owner);
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            if (!asked) return;
            if (reply.isError()) {
                if (reply.error().type() != QDBusError::NoReply && reply.error().type() != QDBusError::Timeout)
                    asked->identity.clear();
                return;
            }
            asked->identity = reply.value().variant().toString().trimmed();
            emit playersChanged();
        });
}

MprisPlayerSource::Player* MprisPlayerSource::playerOf(const QString& busName, uint64_t owner)
{
    const auto found = players_.find(busName);
    return found == players_.end() || found->second.owner != owner ? nullptr : &found->second;
}

void MprisPlayerSource::playerAnswered(const QString& busName, uint64_t owner, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    Player* player = playerOf(busName, owner);
    if (!player) return;
    player->questionOpen = false;
    const QDBusPendingReply<QVariantMap> reply = *watcher;
    // A player that did not answer in time has said nothing new; one that answered with an
    // error has nothing to say (the forwarder once its player has gone).
    if (reply.isError()) {
        const bool silent = reply.error().type() == QDBusError::NoReply || reply.error().type() == QDBusError::Timeout;
        player->failed = silent;
        if (!silent) {
            player->refused = true;
            player->answered = false;
            player->playbackStatus.clear();
            player->track = PlayerTrack();
            noteFollowedPlayer();
        }
        return;
    }
    player->refused = false;
    player->failed = false;
    // The sender of the answer is the player's own connection, which its signals come from.
    if (player->uniqueName.isEmpty()) player->uniqueName = reply.reply().service();
    const QVariantMap properties = reply.value();
    player->playbackStatus = properties.value(QStringLiteral("PlaybackStatus")).toString();
    player->track = playerTrackOfMetadata(plainMetadata(mapOf(properties.value(QStringLiteral("Metadata")))));
    player->answered = true;
    bool known = false;
    const qlonglong positionUs = properties.value(QStringLiteral("Position")).toLongLong(&known);
    if (known) {
        HeardPosition heard;
        heard.positionUs = positionUs;
        bool rateKnown = false;
        const double rate = properties.value(QStringLiteral("Rate")).toDouble(&rateKnown);
        heard.rate = rateKnown ? rate : 1.0;
        heard.playing = player->playbackStatus == QLatin1String("Playing");
        heard.heardAtMs = monotonicMs();
        player->position = heard;
    } else {
        player->position.reset();
    }
    noteFollowedPlayer();
    if (known && followedBusName() && *followedBusName() == busName) emit positionHeard();
}

const QString* MprisPlayerSource::followedBusName() const
{
    const QString preferred = preferredPlayer_ ? preferredPlayer_() : QString();
    if (!preferred.isEmpty()) {
        for (const auto& entry : players_)
            if (isPreferred(entry.first) && !entry.second.refused) return &entry.first;
        return nullptr;
    }
    // The forwarder only repeats a player that is itself on the bus, unless it is alone; while
    // it forwards none it answers with an error and is no player at all.
    const auto candidate = [this](const QString& busName) {
        if (players_.at(busName).refused) return false;
        return players_.size() == 1 || busName != kBusNamePrefix + kForwarderName;
    };
    for (const QString& status : {QStringLiteral("Playing"), QStringLiteral("Paused")})
        for (const auto& [busName, player] : players_)
            if (player.playbackStatus == status && candidate(busName)) return &busName;
    for (const auto& entry : players_)
        if (candidate(entry.first)) return &entry.first;
    return nullptr;
}

void MprisPlayerSource::noteFollowedPlayer()
{
    const QString* busName = followedBusName();
    const QString followed = busName ? *busName : QString();
    QString heard;
    if (busName) {
        const Player& player = players_.at(followed);
        if (player.answered) heard = player.playbackStatus + QLatin1Char('\n') + player.track.identity;
    }
    const bool otherPlayer = followed != followed_;
    if (!otherPlayer && heard == followedHeard_) return;
    followed_ = followed;
    followedHeard_ = heard;
    if (otherPlayer) emit playersChanged();
    // A new track is shown without waiting for the next tick.
    emit answerArrived();
}

bool MprisPlayerSource::isPlayerRunning() const { return followedBusName() != nullptr; }

std::optional<MediaPlayerSource::Followed> MprisPlayerSource::followedPlayer() const
{
    const QString* busName = followedBusName();
    if (!busName) return std::nullopt;
    const Player& player = players_.at(*busName);
    Followed followed;
    followed.busName = *busName;
    followed.name = player.identity.isEmpty() ? playerSettingOfBusName(*busName) : player.identity;
    followed.answered = player.answered;
    followed.silent = player.failed ||
        (player.questionOpen && !player.answered && player.asked.isValid() &&
            player.asked.elapsed() >= kSilentAfterMilliseconds);
    followed.stopped = player.playbackStatus == QLatin1String("Stopped");
    followed.track = player.track;
    followed.position = player.position;
    return followed;
}

bool MprisPlayerSource::settled() const
{
    if (!listed_) return false;
    for (const auto& entry : players_)
        if (!entry.second.answered && !entry.second.failed) return false;
    return true;
}

QList<PlayerChoice> MprisPlayerSource::playerChoices() const
{
    QList<PlayerChoice> choices;
    for (const auto& [busName, player] : players_) {
        const QString setting = playerSettingOfBusName(busName);
        if (setting == kForwarderName) continue;
        const bool known = std::any_of(
            choices.cbegin(), choices.cend(), [&](const PlayerChoice& choice) { return choice.setting == setting; });
        if (!known) choices.push_back({setting, player.identity.isEmpty() ? setting : player.identity});
    }
    return choices;
}
