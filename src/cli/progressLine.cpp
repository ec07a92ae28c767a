#include "cli/progressLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr char kClearLine[] = "\r\033[K";

// An interrupted run takes its line away too; write is safe in a signal handler, stdio is not.
extern "C" void clearLineAndStop(int signalNumber)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kClearLine, sizeof kClearLine - 1);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

bool progressLineAllowed() noexcept
{
    if (isatty(STDERR_FILENO) != 1) return false;
    if (isatty(STDOUT_FILENO) != 1) return true;
    struct stat out { };
    struct stat err { };
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_rdev != err.st_rdev;
}

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), lastDraw_(start_)
{
}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear()
{
    if (!drawn_) return;
    std::fputs(kClearLine, stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void ProgressLine::fileDone(size_t found, bool walkDone)
{
    ++done_;
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kFirstDraw || now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    draw(found, walkDone);
}

void ProgressLine::draw(size_t found, bool walkDone)
{
    if (!handlersInstalled_) {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            if (std::signal(signalNumber, clearLineAndStop) == SIG_IGN) std::signal(signalNumber, SIG_IGN);
        handlersInstalled_ = true;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
    std::fprintf(stderr, "%s%zu of %zu%s files, %.0f files/s", kClearLine, done_, found, walkDone ? "" : "+", rate);
    std::fflush(stderr);
    drawn_ = true;
}
