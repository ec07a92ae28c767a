#include "cli/progressLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(500);
constexpr auto kFirstBar = std::chrono::seconds(1);
constexpr int kBarWidth = 30;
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

ProgressLine::ProgressLine(bool enabled, std::function<RunState()> state)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), lastDraw_(start_), state_(std::move(state))
{
    if (enabled_) ticker_ = std::thread([this] { tick(); });
}

ProgressLine::~ProgressLine()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    clear();
}

void ProgressLine::tick()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, kFirstBar, [this] { return stopping_; })) return;
    while (!stopping_) {
        draw();
        wake_.wait_for(lock, kRedraw, [this] { return stopping_; });
    }
}

void ProgressLine::clear()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
}

void ProgressLine::withLineCleared(const std::function<void()>& write)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
    write();
}

void ProgressLine::clearLocked()
{
    if (!drawn_) return;
    std::fputs(kClearLine, stderr);
    std::fflush(stderr);
    drawn_ = false;
}

void ProgressLine::fileDone(size_t found, bool walkDone)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    found_ = found;
    walkDone_ = walkDone;
    if (!enabled_ || state_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kFirstDraw || now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    draw();
}

void ProgressLine::draw()
{
    if (!handlersInstalled_) {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            if (std::signal(signalNumber, clearLineAndStop) == SIG_IGN) std::signal(signalNumber, SIG_IGN);
        handlersInstalled_ = true;
    }
    if (state_) {
        const RunState state = state_();
        const size_t found = std::max<size_t>(state.found, 1);
        const char* more = state.walkDone ? "" : "+";
        const double share =
            std::clamp((static_cast<double>(done_) + state.partialFiles) / static_cast<double>(found), 0.0, 1.0);
        char bar[kBarWidth + 1];
        const int filled = static_cast<int>(share * kBarWidth);
        for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
        bar[kBarWidth] = '\0';
        std::fprintf(stderr, "%s[%s] %3.0f%%  %zu of %zu%s files", kClearLine, bar, share * 100, done_, found, more);
    } else {
        const char* more = walkDone_ ? "" : "+";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
        std::fprintf(stderr, "%s%zu of %zu%s files, %.0f files/s", kClearLine, done_, found_, more, rate);
    }
    std::fflush(stderr);
    drawn_ = true;
}
