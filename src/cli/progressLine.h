#pragma once
// A line on standard error that tells how far a long run is: files done of those found so far
// and files per second. Drawn only when standard error is a terminal that standard output is
// not, so that it never lands between the blocks it would interrupt; first after half a second,
// at most ten times a second, and taken away before anything else is written to standard error.

#include <chrono>
#include <cstddef>

class ProgressLine {
public:
    explicit ProgressLine(bool enabled);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // found: the files found so far; walkDone: whether that is all of them.
    void fileDone(size_t found, bool walkDone);
    // Takes the line away so that a message can be printed in its place.
    void clear();

private:
    void draw(size_t found, bool walkDone);

    size_t done_ = 0;
    bool enabled_;
    bool drawn_ = false;
    bool handlersInstalled_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

// Whether the line may be drawn: standard error is a terminal and standard output is not that
// same terminal.
bool progressLineAllowed() noexcept;
