#include "cli/progressLine.h"

#include <unistd.h>

#include <cstdio>

namespace {
constexpr auto kFirstDraw = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(100);
}  // namespace

ProgressLine::ProgressLine(size_t total, bool enabled)
    : total_(total),
      enabled_(enabled && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_)
{
}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::clear()
{
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void ProgressLine::fileDone()
{
    ++done_;
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kFirstDraw || now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    draw();
}

void ProgressLine::draw()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
    std::fprintf(stderr, "\r\033[K%zu of %zu files, %.0f files/s", done_, total_, rate);
    std::fflush(stderr);
    drawn_ = true;
}
