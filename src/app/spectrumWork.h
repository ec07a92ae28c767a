#pragma once
// The analysis of a file's sound on a thread of its own: its spectrum handed over in pieces as it
// is decoded, as levels ready to draw, then what the analysis found. Only the last file asked
// about counts; the one before is cancelled.

#include "analysis/soundAnalysis.h"
#include "foundation/stringEngine.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Columns of the spectrum as levels from 0 to 255, rows of them a column from the top frequency
// down.
struct SpectrumChunk {
    bool restart = false;  // these columns begin the picture again (the analysis merged its columns)
    int rows = 0;
    double topHz = 0;
    double columnSeconds = 0;
    int columns = 0;
    std::vector<uint8_t> levels;  // columns × rows
    double fractionDone = 0;
};

struct SpectrumOutcome {
    SoundAnalysisCode code = SoundAnalysisCode::ok;
    std::string error;
    SoundAnalysis analysis;
};

// The rows of a picture at most: finer than any window shows, and it keeps the memory small.
inline constexpr int kSpectrumRows = 512;

// The columns from `from` on as levels, bins merged into at most kSpectrumRows rows by their
// loudest, so that a cutoff stays where it is. Levels span -120 dB to 0 dB of a full-scale sine.
SpectrumChunk spectrumChunkOf(const Spectrogram& spectrogram, int from);

class SpectrumWork : public QObject {
    Q_OBJECT

public:
    using Chunked = std::function<void(uint64_t job, const SpectrumChunk& chunk)>;
    using Done = std::function<void(uint64_t job, const SpectrumOutcome& outcome)>;

    SpectrumWork(Chunked chunked, Done done, QObject* parent = nullptr);
    ~SpectrumWork() override;

    // The answers come on this object's thread, tagged with the job number returned.
    uint64_t analyse(const NMBStringRef& path);
    void cancel();

private:
    struct Mailbox {
        std::mutex mutex;
        SpectrumWork* work = nullptr;
    };
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    uint64_t jobs_ = 0;
    Chunked chunked_;
    Done done_;
};
