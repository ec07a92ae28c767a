// tunewell-info: what the Tunewell window shows for each file, as text or JSON Lines.

#include "cli/cliOptions.h"
#include "cli/fileReport.h"
#include "cli/icuCommonData.h"
#include "cli/libraryWalk.h"
#include "cli/orderedParallel.h"
#include "cli/progressLine.h"
#include "cli/reportWriter.h"
#include "cli/textEscapes.h"
#include "foundation/applicationIdentifier.h"
#include "foundation/numberFormatting.h"
#include "foundation/stringEngine.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kAllRead = 0;
constexpr int kSomeNotRead = 1;
constexpr int kUsageError = 2;
// Output goes out in large writes when it is not a terminal.
constexpr size_t kOutputBufferBytes = 64 * 1024;

struct FormattedReport {
    bool reported = false;
    std::string path;
    std::string error;
    std::string output;  // the writer's text of the report; empty for a folder that could not be walked
    std::string analysisError;
};

FormattedReport formatted(const FileReport& report, const ReportWriter& writer)
{
    FormattedReport formatted{true, report.path, report.error, {}, {}};
    if (!report.problemOnly) formatted.output = writer.formatted(report);
    if (report.analysis) formatted.analysisError = report.analysis->error;
    return formatted;
}

// A file to report, and where its spectrogram goes when one is asked for.
struct Job {
    LibraryEntry entry;
    std::string spectrogramPng;
};

FormattedReport formattedReport(
    const Job& job, const CliOptions& options, AnalysisProgress* progress, const ReportWriter& writer)
{
    std::optional<FileReport> report = reportFile(job.entry, options.allTags);
    if (!report) return FormattedReport{};
    if (options.analyze || !job.spectrogramPng.empty())
        analyseReportedFile(
            AnalysisRequest{options.analyze, job.spectrogramPng, progress}, job.entry.pathToOpen(), &*report);
    return formatted(*report, writer);
}

// A job that failed on its worker still names its file.
FormattedReport failedReport(const LibraryEntry& entry, bool allTags, const char* reason, const ReportWriter& writer)
{
    FileReport report;
    report.allTags = allTags;
    report.path = entry.path;
    report.pathString = NMBStringFromFileSystemPath(entry.path);
    report.error = std::string("not read: ") + reason;
    report.texts = fileDisplayTexts(report.pathString, std::nullopt, amdFileTypeNone, false, report.record);
    return formatted(report, writer);
}

void complain(const std::string& path, const std::string& reason) { sayProblem(path + ": " + reason); }

// Deep folders are walked through one descriptor a level: take every descriptor allowed.
void raiseDescriptorLimit()
{
    struct rlimit limit { };
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Every worker's heap is made large enough at once for what reading a file takes. Grown page by
// page, as it is by default, each growth is a change of the address space that stops every other
// thread's page faults until it is done; given back when it is freed, the next file grows it again.
constexpr int kHeapGrowthBytes = 8 * 1024 * 1024;

void sizeWorkerHeaps()
{
    mallopt(M_TOP_PAD, kHeapGrowthBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapGrowthBytes);
}

// A closed pipe with SIGPIPE at its default ends the process quietly before this is reached;
// every other failed write (a full disk, a closed pipe with SIGPIPE ignored) is said.
void sayWriteFailed(ProgressLine* progress, int error)
{
    progress->clear();
    sayProblem(std::string("write error: ") + std::strerror(error));
}

}  // namespace

int main(int argc, char** argv)
{
    // Without it every number would be empty; the shared library would not even have started.
    if (const char* problem = loadIcuCommonData()) {
        sayProblem(std::string("cannot load ICU's data: ") + problem);
        return kSomeNotRead;
    }
    CliOptions options;
    switch (parseCliOptions(argc, argv, &options)) {
    case ParseOutcome::exitSuccess: return kAllRead;
    case ParseOutcome::usageError: return kUsageError;
    case ParseOutcome::run: break;
    }
    initStringBundle(NMBStringFromLiteral(kTunewellApplicationIdentifier));
    nmbStringInitString();
    raiseDescriptorLimit();
    sizeWorkerHeaps();
    if (isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, nullptr, _IOFBF, kOutputBufferBytes);

    const unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const WalkOptions walkOptions{options.recursive, options.nullSeparated};
    std::atomic<size_t> found{0};
    std::atomic<bool> walkDone{false};
    AnalysisProgress analysisProgress;
    const bool analysing = options.analyze || !options.spectrogramFile.empty() || !options.spectrogramDir.empty();
    const bool progressShown = options.progress && progressLineAllowed();
    // Named files alone are all known at the start, even while one job at a time holds up the walk.
    const bool allNamed =
        !options.recursive && std::find(options.paths.begin(), options.paths.end(), "-") == options.paths.end();
    ProgressLine progress = analysing
        ? ProgressLine(progressShown,
              [&] {
                  return RunState{allNamed ? options.paths.size() : found.load(std::memory_order_relaxed),
                      allNamed || walkDone.load(std::memory_order_relaxed), analysisProgress.filesUnderWay()};
              })
        : ProgressLine(progressShown);
    std::optional<SpectrogramNames> pictureNames;
    if (!options.spectrogramDir.empty()) {
        const std::string problem = prepareSpectrogramFolder(options.spectrogramDir);
        if (!problem.empty()) {
            complain(options.spectrogramDir, problem);
            return kSomeNotRead;
        }
        pictureNames.emplace(options.spectrogramDir);
    }
    int status = kAllRead;
    const std::unique_ptr<ReportWriter> writer =
        options.json ? makeJsonReportWriter(stdout) : makeTextReportWriter(stdout);
    // Said at once: nothing the workers and the walk still do is wanted once a write failed.
    bool writeFailed = false;
    const auto wrote = [&](bool written) {
        if (!written && !writeFailed) {
            sayWriteFailed(&progress, errno);
            writeFailed = true;
        }
        return written;
    };
    // The walk runs on a thread of its own, reading and formatting on the workers; the main thread
    // only writes, in order.
    if (wrote(writer->begin())) {
        runInOrder<Job, FormattedReport>(
            jobs,
            [&](auto&& emit) {
                walkArguments(options.paths, walkOptions, stdin, [&](LibraryEntry&& entry, bool moreAtOnce) {
                    found.fetch_add(1, std::memory_order_relaxed);
                    // Named in the walk's order, so that which of two files of one name gets
                    // "-2" does not hang on the workers.
                    std::string png = pictureNames ? pictureNames->claim(entry.path) : options.spectrogramFile;
                    return emit(Job{std::move(entry), std::move(png)}, moreAtOnce);
                });
                walkDone.store(true, std::memory_order_relaxed);
            },
            [&](const Job& job) { return formattedReport(job, options, &analysisProgress, *writer); },
            [&](const Job& job, const char* reason) {
                return failedReport(job.entry, options.allTags, reason, *writer);
            },
            [&](FormattedReport&& report) {
                progress.fileDone(found.load(std::memory_order_relaxed), walkDone.load(std::memory_order_relaxed));
                if (!report.reported) return true;
                for (const std::string* problem : {&report.error, &report.analysisError}) {
                    if (problem->empty()) continue;
                    progress.withLineCleared([&] { complain(report.path, *problem); });
                    status = kSomeNotRead;
                }
                return report.output.empty() || wrote(writer->report(report.output));
            });
    }
    if (!writeFailed) wrote(writer->end());
    progress.clear();
    if (writeFailed) return kSomeNotRead;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
        sayWriteFailed(&progress, errno);
        return kSomeNotRead;
    }
    return status;
}
