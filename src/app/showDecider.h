#pragma once
// Which file the window shows and when, without Qt and without the file system: requests, the
// stamp check of each tick and the answers of the file worker come in; the questions to send to
// the worker and what to do with each answer go out. The window does what it is told.

#include "app/platform/fileAttributes.h"
#include "foundation/stringEngine.h"

#include <cstdint>
#include <optional>
#include <vector>

struct FileQuestion {
    enum class Kind { look, read };
    Kind kind = Kind::look;
    uint64_t id = 0;
    NMBStringRef path;
    // A read of the file shown that may stop at the stat when the stamp is still this one.
    std::optional<FileStamp> unlessStamp;
};

// What the decider needs of an answer.
struct FileAnswer {
    FileStamp before;             // the stat before the read; a look's only stat
    FileStamp after;              // the stat after the read
    bool shortOfHeaders = false;  // the reader found fewer bytes than the headers promise
    bool unchanged = false;       // a read that stopped at the stat: the stamp was the one given
};

class ShowDecider {
public:
    // A question open this long is a stall that the status line tells of.
    static constexpr int64_t kWaitingAfterMilliseconds = 1000;
    // One slow disk must not take every worker; beyond this the newest request waits.
    static constexpr size_t kMaxOpenQuestions = 4;
    // Changes this close together are a file still being written, not a tag editor's save.
    static constexpr int64_t kStillWritingMilliseconds = 2000;

    enum class Origin {
        request,  // opened, dropped, handed over: a folder shows as one
        source,   // a followed source's answer: a folder is refused and the file shown stays
    };
    enum class Verdict {
        dropped,    // an answer that something newer made stale
        unchanged,  // nothing to do
        show,       // show the answer's file and data
        gone,       // the file shown is no longer there; what was read stays in view
        reread,     // the file shown changed; it is being read again
        folderRefused,
    };

    // Only the last request counts while the questions before it are still open.
    void request(const NMBStringRef& path, Origin origin, bool evenIfUnchanged, int64_t now);
    void reloadShown(int64_t now);
    // The stamp check: a look at the file shown, unless a question about it is still open.
    void tick(int64_t now);

    // The next question for the worker, each once.
    std::optional<FileQuestion> takeQuestion();
    Verdict answered(uint64_t id, const FileAnswer& answer, int64_t now);

    const NMBStringRef& shownPath() const { return shown_; }
    const FileStamp& shownStamp() const { return shownStamp_; }
    // The file whose disk has kept a question that matters open too long; null when none.
    NMBStringRef waitingFor(int64_t now) const;
    // The data shown may not be the whole file: it changed while it was read, keeps changing,
    // or holds less than its headers promise.
    bool stillBeingWritten() const { return incomplete_ || writing_; }

private:
    struct Open {
        uint64_t id;
        FileQuestion::Kind kind;
        NMBStringRef path;
        int64_t sentAt;
        uint64_t serial;  // of the request a read answers
    };
    struct Wanted {
        NMBStringRef path;
        Origin origin;
        bool evenIfUnchanged;
        uint64_t serial;
        bool sent;
    };

    bool isOpen(const NMBStringRef& path) const;
    void send(FileQuestion question, uint64_t serial, int64_t now);
    void pump(int64_t now);

    std::vector<Open> open_;
    std::vector<FileQuestion> outbox_;
    std::optional<Wanted> wanted_;
    NMBStringRef shown_;
    FileStamp shownStamp_;
    uint64_t nextId_ = 0;
    uint64_t serial_ = 0;
    std::optional<int64_t> lastChangeAt_;
    bool incomplete_ = false;
    bool writing_ = false;
};
