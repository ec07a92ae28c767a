#pragma once
// A line on standard error that tells how far a long run is: files done of total and files per
// second. Drawn only on a terminal, first after half a second, at most ten times a second.

#include <chrono>
#include <cstddef>

class ProgressLine {
public:
    ProgressLine(size_t total, bool enabled);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void fileDone();
    // Takes the line away so that a message can be printed in its place.
    void clear();

private:
    void draw();

    size_t total_;
    size_t done_ = 0;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};
