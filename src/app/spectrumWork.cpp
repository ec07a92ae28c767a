#include "app/spectrumWork.h"

#include "analysis/soundAnalysisModule.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

SpectrumChunk spectrumChunkOf(const Spectrogram& spectrogram, int from)
{
    SpectrumChunk chunk;
    const int bins = spectrogram.bins;
    chunk.rows = std::min(bins, kSpectrumRows);
    chunk.topHz = spectrogram.sampleRate / 2.0;
    chunk.columnSeconds = spectrogram.columnSeconds;
    chunk.columns = std::max(0, spectrogram.columns - from);
    if (chunk.rows <= 0 || chunk.columns <= 0 || spectrogram.db.size() < size_t(spectrogram.columns) * size_t(bins)) {
        chunk.columns = 0;
        return chunk;
    }
    chunk.levels.resize(size_t(chunk.columns) * size_t(chunk.rows));
    for (int column = 0; column < chunk.columns; ++column) {
        const float* db = spectrogram.db.data() + size_t(from + column) * size_t(bins);
        uint8_t* levels = chunk.levels.data() + size_t(column) * size_t(chunk.rows);
        for (int row = 0; row < chunk.rows; ++row) {
            // Row 0 is the top: the highest bins.
            const int first = int(int64_t(chunk.rows - 1 - row) * bins / chunk.rows);
            const int last = std::max(first + 1, int(int64_t(chunk.rows - row) * bins / chunk.rows));
            float loudest = -1000;
            for (int bin = first; bin < last; ++bin) loudest = std::max(loudest, db[bin]);
            const double level = std::clamp((double(loudest) + 120.0) / 120.0 * 255.0, 0.0, 255.0);
            levels[row] = uint8_t(std::isfinite(level) ? std::lround(level) : 0);
        }
    }
    return chunk;
}

SpectrumWork::SpectrumWork(Chunked chunked, Done done, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>()), chunked_(std::move(chunked)), done_(std::move(done))
{
    mailbox_->work = this;
}

SpectrumWork::~SpectrumWork()
{
    cancel();
    const std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->work = nullptr;
}

void SpectrumWork::cancel()
{
    if (cancel_) cancel_->store(true);
    cancel_.reset();
}

uint64_t SpectrumWork::analyse(const NMBStringRef& path)
{
    cancel();
    const uint64_t job = ++jobs_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::string bytes;
    if (!NMBStringGetFileSystemPath(path, &bytes)) bytes.clear();
    // Posted to the owner's thread, and dropped there once the owner is gone.
    const auto post = [](const std::shared_ptr<Mailbox>& mailbox, auto deliver) {
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        SpectrumWork* work = mailbox->work;
        if (!work) return;
        QMetaObject::invokeMethod(
            work, [work, deliver] { deliver(work); }, Qt::QueuedConnection);
    };
    try {
        std::thread([mailbox = mailbox_, cancel = cancel_, job, bytes, post] {
            SoundAnalysisOptions options;
            options.cancel = cancel.get();
            int sent = 0;
            double columnSeconds = 0;
            const auto send = [&](const Spectrogram& soFar, double fractionDone) {
                // The analysis merges its columns when the file runs longer than it said.
                const bool restart = soFar.columnSeconds != columnSeconds || soFar.columns < sent;
                if (!restart && soFar.columns == sent) return;
                SpectrumChunk chunk = spectrumChunkOf(soFar, restart ? 0 : sent);
                chunk.restart = restart;
                chunk.fractionDone = fractionDone;
                columnSeconds = soFar.columnSeconds;
                sent = soFar.columns;
                post(mailbox, [job, chunk = std::move(chunk)](SpectrumWork* work) {
                    if (work->chunked_) work->chunked_(job, chunk);
                });
            };
            options.progress = [&](const Spectrogram& soFar, double fractionDone) {
                if (!cancel->load()) send(soFar, fractionDone);
            };
            SoundAnalysisResult result = analyseSoundThroughModule(bytes, options);
            if (!cancel->load() && result.code == SoundAnalysisCode::ok) send(result.spectrogram, 1);
            SpectrumOutcome outcome{result.code, result.error, result.analysis};
            post(mailbox, [job, outcome = std::move(outcome)](SpectrumWork* work) {
                if (work->done_) work->done_(job, outcome);
            });
        }).detach();
    } catch (const std::system_error&) {
        post(mailbox_, [job](SpectrumWork* work) {
            if (work->done_) work->done_(job, {SoundAnalysisCode::outOfMemory, "no thread to decode on", {}});
        });
    }
    return job;
}
