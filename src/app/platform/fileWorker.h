#pragma once
// The window's file-system calls, away from its main thread: a look is one stat, a read is
// everything the window shows of a file (stat, type, tags, cover, MIME type, stat again). A slow
// disk then holds up a worker thread, never the window.

#include "app/platform/fileAttributes.h"
#include "app/showDecider.h"
#include "foundation/fileEngine.h"
#include "metadata/audioMetaData.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct PlatformCalls;

// What a question found. A look fills the answer's first stamp only.
struct FileFindings {
    NMBStringRef path;
    FileAnswer answer;
    int16_t type = amdFileTypeNone;
    bool accepted = false;
    bool read = false;
    int readAccessError = 0;  // asked only when the read failed
    audioRecord record;
    QImage cover;  // null when there is none or it does not decode
    QString mimeType;
};

// Runs on whichever thread asks; touches nothing of the window.
FileFindings findOut(const FileQuestion& question);

// What a rename did: the result code, and the new path when it worked.
struct FileRenamed {
    OSErr result = noErr;
    NMBStringRef newPath;
};
FileRenamed renameFile(const NMBStringRef& path, const NMBStringRef& newName);

class FileWorker : public QObject {
    Q_OBJECT

public:
    using Answered = std::function<void(uint64_t id, std::shared_ptr<FileFindings> findings)>;
    using Renamed = std::function<void(const FileRenamed& renamed)>;

    using QObject::QObject;
    void setAnswered(Answered answered) { answered_ = std::move(answered); }
    // The answer comes later, on the thread of this object, through the callback.
    virtual void ask(const FileQuestion& question) = 0;
    // done is called later, on the thread of this object.
    virtual void rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done) = 0;

protected:
    void deliver(uint64_t id, std::shared_ptr<FileFindings> findings)
    {
        if (answered_) answered_(id, std::move(findings));
    }

private:
    Answered answered_;
};

// A thread per question: the decider keeps only a few open, and a thread stuck on a dead mount
// must not keep the window from quitting, so none is waited for.
class ThreadedFileWorker : public FileWorker {
    Q_OBJECT

public:
    // calls: the platform calls that the worker threads use, for tests and benchmarks.
    explicit ThreadedFileWorker(const PlatformCalls* calls = nullptr, QObject* parent = nullptr);
    ~ThreadedFileWorker() override;
    void ask(const FileQuestion& question) override;
    void rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done) override;

private:
    // Where a thread leaves its answer; gone with the worker, so late answers go nowhere.
    struct Mailbox {
        std::mutex mutex;
        ThreadedFileWorker* worker = nullptr;
    };
    std::shared_ptr<Mailbox> mailbox_;
    const PlatformCalls* calls_;
};

// Answers at once, on the asking thread: for tests of what the window shows.
class InlineFileWorker : public FileWorker {
    Q_OBJECT

public:
    using FileWorker::FileWorker;
    void ask(const FileQuestion& question) override;
    void rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done) override;
};
