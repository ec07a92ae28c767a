#include "app/platform/fileWorker.h"

#include "app/coverArt.h"
#include "app/qtStrings.h"
#include "foundation/fileEngine.h"
#include "foundation/platformCalls.h"

#include <QMimeDatabase>

#include <cerrno>
#include <system_error>
#include <thread>

FileFindings findOut(const FileQuestion& question)
{
    FileFindings findings;
    findings.path = question.path;
    findings.answer.before = fileStampOf(question.path);
    findings.answer.after = findings.answer.before;
    if (question.kind == FileQuestion::Kind::look) return findings;
    if (question.unlessStamp && *question.unlessStamp == findings.answer.before) {
        findings.answer.unchanged = true;
        return findings;
    }
    findings.type = amdAudioFileType(question.path);
    findings.accepted = findings.type != amdFileTypeNone;
    // Every tag item too, for the tags window: the reader walks them anyway.
    amdReadRequest request;
    request.allTags = true;
    findings.read = findings.accepted &&
        amdGetAudioMetaDataForFileOfType(question.path, &findings.type, &findings.record, request) == 0;
    if (findings.accepted && !findings.read && findings.answer.before.error == 0)
        findings.readAccessError = readAccessError(question.path);
    findings.answer.shortOfHeaders = findings.read && findings.record.shortOfHeaders;
    findings.cover = amdGetCoverArt(findings.record);
    // By content, as the applications that open it decide.
    if (findings.answer.before.error == 0)
        findings.mimeType = QMimeDatabase().mimeTypeForFile(toQString(question.path)).name();
    findings.answer.after = fileStampOf(question.path);
    return findings;
}

FileRenamed renameFile(const NMBStringRef& path, const NMBStringRef& newName)
{
    FileRenamed renamed;
    FSRef item;
    renamed.result = feMakeFSRefFromPath(path, &item);
    FSRef after;
    if (renamed.result == noErr) renamed.result = feRenameFolder(item, newName, &after);
    if (renamed.result == noErr) renamed.newPath = NMBStringFromFileSystemPath(after.path);
    return renamed;
}

ThreadedFileWorker::ThreadedFileWorker(const PlatformCalls* calls, QObject* parent)
    : FileWorker(parent), mailbox_(std::make_shared<Mailbox>()), calls_(calls)
{
    mailbox_->worker = this;
}

ThreadedFileWorker::~ThreadedFileWorker()
{
    const std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->worker = nullptr;
}

void ThreadedFileWorker::ask(const FileQuestion& question)
{
    const auto post = [](const std::shared_ptr<Mailbox>& mailbox, uint64_t id, std::shared_ptr<FileFindings> findings) {
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        ThreadedFileWorker* worker = mailbox->worker;
        if (!worker) return;
        // Posted to the worker's thread; dropped by Qt if the worker is gone before it runs.
        QMetaObject::invokeMethod(
            worker, [worker, id, findings] { worker->deliver(id, findings); }, Qt::QueuedConnection);
    };
    try {
        std::thread([mailbox = mailbox_, calls = calls_, question, post] {
            std::optional<ScopedPlatformCalls> seam;
            if (calls) seam.emplace(calls);
            post(mailbox, question.id, std::make_shared<FileFindings>(findOut(question)));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the question is answered as a failed stat, so it does not stay open.
        auto findings = std::make_shared<FileFindings>();
        findings->path = question.path;
        findings->answer.before.error = EAGAIN;
        findings->answer.after = findings->answer.before;
        post(mailbox_, question.id, std::move(findings));
    }
}

void ThreadedFileWorker::rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done)
{
    const auto post = [](const std::shared_ptr<Mailbox>& mailbox, Renamed finished, FileRenamed renamed) {
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        if (!mailbox->worker) return;
        QMetaObject::invokeMethod(
            mailbox->worker, [finished = std::move(finished), renamed] { finished(renamed); }, Qt::QueuedConnection);
    };
    try {
        std::thread([mailbox = mailbox_, calls = calls_, path, newName, done, post] {
            std::optional<ScopedPlatformCalls> seam;
            if (calls) seam.emplace(calls);
            post(mailbox, done, renameFile(path, newName));
        }).detach();
    } catch (const std::system_error&) {
        post(mailbox_, std::move(done), FileRenamed{ioErr, {}});
    }
}

void InlineFileWorker::rename(const NMBStringRef& path, const NMBStringRef& newName, Renamed done)
{
    done(renameFile(path, newName));
}

void InlineFileWorker::ask(const FileQuestion& question)
{
    deliver(question.id, std::make_shared<FileFindings>(findOut(question)));
}
