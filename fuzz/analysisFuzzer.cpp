// The sound analysis' entry on any bytes: FFmpeg opens them from a memory file, and every answer
// is a result code, within the time bound, never a crash. Our code is instrumented; FFmpeg's
// libraries are Debian's.

#include "analysis/soundAnalysis.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A fuzz input decodes in milliseconds; one that makes the decoder spin is stopped here.
constexpr int64_t kTimeLimitMs = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int descriptor = memfd_create("analysis-fuzz", MFD_CLOEXEC);
    if (descriptor < 0) return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(descriptor, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    SoundAnalysisOptions options;
    options.timeLimitMs = kTimeLimitMs;
    options.spectrogramColumns = 64;
    // The first byte picks whether the spectrogram is kept, so that both paths are walked.
    options.spectrogram = size > 0 && (data[0] & 1) != 0;
    const SoundAnalysisResult result = analyseFile("/proc/self/fd/" + std::to_string(descriptor), options);
    if (result.code == SoundAnalysisCode::ok) {
        // What the front ends read of a result must hold together.
        if (result.analysis.decodedMs < 0) __builtin_trap();
        if (options.spectrogram &&
            result.spectrogram.db.size() !=
                static_cast<size_t>(result.spectrogram.columns) * static_cast<size_t>(result.spectrogram.bins))
            __builtin_trap();
    } else if (result.error.empty()) {
        __builtin_trap();
    }
    close(descriptor);
    return 0;
}
