#include "app/showDecider.h"

#include <algorithm>

void ShowDecider::request(const NMBStringRef& path, Origin origin, bool evenIfUnchanged, int64_t now)
{
    if (path.isNull()) return;
    wanted_ = Wanted{path, origin, evenIfUnchanged, ++serial_, false};
    pump(now);
}

void ShowDecider::reloadShown(int64_t now)
{
    if (!shown_.isNull()) request(shown_, Origin::request, true, now);
}

void ShowDecider::tick(int64_t now)
{
    pump(now);
    // While another file is wanted, the one shown is about to go: no look at it.
    if (shown_.isNull() || wanted_ || isOpen(shown_) || open_.size() >= kMaxOpenQuestions) return;
    send(FileQuestion{FileQuestion::Kind::look, 0, shown_, std::nullopt}, 0, now);
}

std::optional<FileQuestion> ShowDecider::takeQuestion()
{
    if (outbox_.empty()) return std::nullopt;
    FileQuestion question = std::move(outbox_.front());
    outbox_.erase(outbox_.begin());
    return question;
}

ShowDecider::Verdict ShowDecider::answered(uint64_t id, const FileAnswer& answer, int64_t now)
{
    const auto found = std::find_if(open_.begin(), open_.end(), [id](const Open& open) { return open.id == id; });
    if (found == open_.end()) return Verdict::dropped;
    const Open open = *found;
    open_.erase(found);
    Verdict verdict = Verdict::dropped;
    if (open.kind == FileQuestion::Kind::read) {
        // Only the answer to the last request counts; an older one says nothing about it.
        if (wanted_ && wanted_->sent && wanted_->serial == open.serial) {
            const Wanted wanted = *wanted_;
            wanted_.reset();
            if (wanted.origin == Origin::source && answer.before.error == 0 && answer.before.folder) {
                verdict = Verdict::folderRefused;
            } else if (answer.unchanged ||
                (!wanted.evenIfUnchanged && wanted.path == shown_ && answer.before == shownStamp_)) {
                verdict = Verdict::unchanged;
            } else {
                if (wanted.path != shown_) {
                    writing_ = false;
                    lastChangeAt_.reset();
                }
                shown_ = wanted.path;
                shownStamp_ = answer.before;
                incomplete_ = answer.before != answer.after || answer.shortOfHeaders;
                verdict = Verdict::show;
            }
        }
    } else if (open.path == shown_ && !wanted_) {
        if (answer.before == shownStamp_) {
            if (writing_ && lastChangeAt_ && now - *lastChangeAt_ > kStillWritingMilliseconds) writing_ = false;
            verdict = Verdict::unchanged;
        } else if (answer.before.error != 0 && shownStamp_.error == 0) {
            shownStamp_ = answer.before;
            verdict = Verdict::gone;
        } else {
            writing_ = lastChangeAt_ && now - *lastChangeAt_ <= kStillWritingMilliseconds;
            lastChangeAt_ = now;
            wanted_ = Wanted{shown_, Origin::request, true, ++serial_, false};
            verdict = Verdict::reread;
        }
    }
    pump(now);
    return verdict;
}

NMBStringRef ShowDecider::waitingFor(int64_t now) const
{
    // The file wanted next, else the one shown: a slow disk of a file left behind is no news.
    const NMBStringRef& matters = wanted_ ? wanted_->path : shown_;
    if (matters.isNull()) return {};
    for (const Open& open : open_)
        if (open.path == matters && now - open.sentAt >= kWaitingAfterMilliseconds) return open.path;
    return {};
}

bool ShowDecider::isOpen(const NMBStringRef& path) const
{
    return std::any_of(open_.cbegin(), open_.cend(), [&path](const Open& open) { return open.path == path; });
}

void ShowDecider::send(FileQuestion question, uint64_t serial, int64_t now)
{
    question.id = ++nextId_;
    open_.push_back(Open{question.id, question.kind, question.path, now, serial});
    outbox_.push_back(std::move(question));
}

void ShowDecider::pump(int64_t now)
{
    // One question open per file: the next one about it goes when the open one is answered.
    if (!wanted_ || wanted_->sent || isOpen(wanted_->path) || open_.size() >= kMaxOpenQuestions) return;
    wanted_->sent = true;
    FileQuestion read{FileQuestion::Kind::read, 0, wanted_->path, std::nullopt};
    if (!wanted_->evenIfUnchanged && wanted_->path == shown_) read.unlessStamp = shownStamp_;
    send(std::move(read), wanted_->serial, now);
}
