#include "app/followedSources.h"

#include "app/registeredDefaults.h"

#include <QComboBox>

#include <algorithm>

FollowedSources::FollowedSources(FollowedSource* copiedFiles, FollowedSource* player)
    : kinds_{
          {syncKindCopiedFiles, 0, QT_TR_NOOP("Copied files"),
              QT_TR_NOOP("The file you copied in the file manager (Ctrl+C on one file)"), copiedFiles},
          {syncKindPlayerTrack, 2, QT_TR_NOOP("Player: current track"), QT_TR_NOOP("The track the media player plays"),
              player},
          {syncKindPlayerSelection, 3, QT_TR_NOOP("Player: selected track"),
              QT_TR_NOOP("Media players do not share their selection, so this follows the current track too"), player},
      }
{
    for (const SyncKind& kind : kinds_)
        if (std::none_of(heard_.cbegin(), heard_.cend(), [&](const Heard& h) { return h.source == kind.source; }))
            heard_.push_back(Heard{kind.source});
}

const SyncKind& FollowedSources::kindOrDefault(int kind) const
{
    const auto found =
        std::find_if(kinds_.cbegin(), kinds_.cend(), [kind](const SyncKind& k) { return k.kind == kind; });
    return found == kinds_.cend() ? kinds_.front() : *found;
}

const SyncKind* FollowedSources::kindAtMenuIndex(int index) const
{
    const auto found =
        std::find_if(kinds_.cbegin(), kinds_.cend(), [index](const SyncKind& k) { return k.menuIndex == index; });
    return found == kinds_.cend() ? nullptr : &*found;
}

void FollowedSources::fillMenu(QComboBox* menu) const
{
    menu->clear();
    std::vector<const SyncKind*> ordered;
    for (const SyncKind& kind : kinds_) ordered.push_back(&kind);
    std::sort(ordered.begin(), ordered.end(),
        [](const SyncKind* a, const SyncKind* b) { return a->menuIndex < b->menuIndex; });
    for (const SyncKind* kind : ordered) {
        if (menu->count() == kSeparatorIndex) menu->insertSeparator(kSeparatorIndex);
        menu->addItem(tr(kind->title), kind->kind);
        menu->setItemData(kind->menuIndex, tr(kind->toolTip), Qt::ToolTipRole);
    }
}

FollowedSources::Heard& FollowedSources::heardOf(const FollowedSource* source)
{
    return *std::find_if(heard_.begin(), heard_.end(), [source](const Heard& h) { return h.source == source; });
}

std::optional<SourceAnswer> FollowedSources::changedAnswer(int kind)
{
    FollowedSource* source = kindOrDefault(kind).source;
    Heard& heard = heardOf(source);
    SourceAnswer answer = source->currentAnswer();
    if (heard.adoptWhenSettled) {
        if (!answer.settled) return std::nullopt;
        heard.adoptWhenSettled = false;
        heard.known = true;
        heard.revision = answer.revision;
        return std::nullopt;
    }
    if (heard.known && heard.revision == answer.revision) return std::nullopt;
    heard.known = true;
    heard.revision = answer.revision;
    return answer;
}

void FollowedSources::forget(int kind)
{
    Heard& heard = heardOf(kindOrDefault(kind).source);
    heard.known = false;
    heard.adoptWhenSettled = false;
}

void FollowedSources::noteExplicitOpen()
{
    for (Heard& heard : heard_) {
        const SourceAnswer answer = heard.source->currentAnswer();
        heard.known = true;
        heard.revision = answer.revision;
        heard.adoptWhenSettled = !answer.settled;
    }
}
