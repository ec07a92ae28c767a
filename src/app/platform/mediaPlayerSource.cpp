#include "app/platform/mediaPlayerSource.h"

#include "app/qtStrings.h"

SourceAnswer MediaPlayerSource::currentAnswer()
{
    SourceAnswer answer;
    answer.settled = settled();
    // A player that does not run is never asked, so that following never starts one.
    if (isPlayerRunning()) askPlayers();
    const std::optional<Followed> followed = isPlayerRunning() ? followedPlayer() : std::nullopt;
    // What was heard, so that a player that goes, stops or falls silent is a new answer too.
    QString heard;
    if (followed && !followed->answered && followed->silent)
        heard = followed->busName + QLatin1String("\nsilent");
    else if (followed && followed->answered)
        heard = followed->busName + QLatin1Char('\n') + (followed->stopped ? QLatin1Char('S') : QLatin1Char('P')) +
            followed->track.identity;
    else if (followed)
        // Not answered yet: nothing new to say until it does.
        heard = lastHeard_;
    if (heard != lastHeard_) {
        lastHeard_ = heard;
        ++revision_;
    }
    answer.revision = revision_;
    if (!followed) return answer;
    if (!followed->answered) {
        if (followed->silent) answer.blankReason = tr("%1 does not answer").arg(followed->name);
        return answer;
    }
    answer.paths = PathList();
    if (followed->stopped) {
        answer.blankReason = tr("%1 is stopped").arg(followed->name);
        return answer;
    }
    switch (followed->track.kind) {
    case PlayerTrack::Kind::file: answer.paths->push_back(followed->track.path); break;
    case PlayerTrack::Kind::stream: answer.blankReason = tr("%1 plays a stream, not a file").arg(followed->name); break;
    case PlayerTrack::Kind::otherUrl:
        answer.blankReason = tr("%1 plays something that is not a file").arg(followed->name);
        break;
    case PlayerTrack::Kind::tooLong:
        answer.blankReason = tr("%1 plays a file whose path is longer than %2 bytes, the longest there can be")
                                 .arg(followed->name)
                                 .arg(kLongestPathBytes);
        break;
    case PlayerTrack::Kind::nothing:
        answer.blankReason = tr("%1 names no file for its track").arg(followed->name);
        break;
    }
    return answer;
}

QString MediaPlayerSource::followingText() const
{
    const std::optional<Followed> followed = followedPlayer();
    if (!followed) return tr("No player found");
    return tr("Following: %1 (player)").arg(followed->name);
}
