#pragma once
// A line on standard error that tells how far a long run is: files done of those found so far
// and files per second. Drawn only when standard error is a terminal that standard output is
// not, so that it never lands between the blocks it would interrupt; first after half a second,
// at most ten times a second, and taken away before anything else is written to standard error.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

// Where a run is, as the bar's thread asks for it.
struct RunState {
    size_t found = 0;         // files found so far
    bool walkDone = false;    // whether that is all of them
    double partialFiles = 0;  // how far the files under way are, in parts of a file
};

class ProgressLine {
public:
    explicit ProgressLine(bool enabled);
    // A bar instead, for runs that decode the sound, drawn first after a second and then ten
    // times a second, while the files take their time, from a thread of its own.
    ProgressLine(bool enabled, std::function<RunState()> state);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // found: the files found so far; walkDone: whether that is all of them.
    void fileDone(size_t found, bool walkDone);
    // Takes the line away so that a message can be printed in its place.
    void clear();
    // Takes the line away and writes the message while no redraw can come between.
    void withLineCleared(const std::function<void()>& write);

private:
    void draw();
    void clearLocked();
    void tick();

    std::mutex mutex_;
    size_t done_ = 0;
    size_t found_ = 0;
    bool walkDone_ = false;
    bool enabled_;
    bool drawn_ = false;
    bool handlersInstalled_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    std::function<RunState()> state_;
    bool stopping_ = false;
    std::condition_variable wake_;
    std::thread ticker_;
};

// Whether the line may be drawn: standard error is a terminal and standard output is not that
// same terminal.
bool progressLineAllowed() noexcept;
