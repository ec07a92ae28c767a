// tunewell-info: what the Tunewell window shows for each file, as text or JSON Lines.

#include "cli/cliOptions.h"
#include "cli/fileReport.h"
#include "cli/libraryWalk.h"
#include "cli/orderedParallel.h"
#include "cli/progressLine.h"
#include "cli/reportOutput.h"
#include "foundation/numberFormatting.h"
#include "foundation/stringEngine.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int kAllRead = 0;
constexpr int kSomeNotRead = 1;
constexpr int kUsageError = 2;

struct FormattedReport {
    bool reported = false;
    std::string path;
    std::string error;
    std::string output;  // the text block or the JSON line
};

FormattedReport formattedReport(const LibraryEntry& entry, bool json)
{
    FormattedReport formatted;
    const std::optional<FileReport> report = reportFile(entry);
    if (!report) return formatted;
    formatted.reported = true;
    formatted.path = report->path;
    formatted.error = report->error;
    formatted.output = json ? jsonLine(*report) + "\n" : textBlock(*report);
    return formatted;
}

void complain(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "tunewell-info: %s: %s\n", path.c_str(), reason.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    CliOptions options;
    switch (parseCliOptions(argc, argv, &options)) {
    case ParseOutcome::exitSuccess: return kAllRead;
    case ParseOutcome::usageError: return kUsageError;
    case ParseOutcome::run: break;
    }
    initStringBundle(NMBStringFromLiteral(kTunewellApplicationIdentifier));
    nmbStringInitString();

    std::vector<WalkProblem> problems;
    const std::vector<LibraryEntry> entries = expandArguments(options.paths, options.recursive, &problems);
    int status = problems.empty() ? kAllRead : kSomeNotRead;
    for (const WalkProblem& problem : problems) complain(problem.path, problem.reason);

    const unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    ProgressLine progress(entries.size(), options.progress);
    bool first = true;
    // Reading and formatting run on the workers; the main thread only writes, in order.
    runInOrder<FormattedReport>(
        entries.size(), jobs, [&](size_t i) { return formattedReport(entries[i], options.json); },
        [&](FormattedReport&& report) {
            progress.fileDone();
            if (!report.reported) return;
            if (!report.error.empty()) {
                progress.clear();
                complain(report.path, report.error);
                status = kSomeNotRead;
            }
            if (!options.json && !first) std::fputc('\n', stdout);
            std::fwrite(report.output.data(), 1, report.output.size(), stdout);
            first = false;
        });
    if (std::fflush(stdout) != 0) return kSomeNotRead;
    return status;
}
