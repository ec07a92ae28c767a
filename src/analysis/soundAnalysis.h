#pragma once
// Looks at the decoded sound of one file: where its spectrum ends, whether it was made from a
// lossy or lower-rate source or padded to more bits, its loudness, true peak, loudness range and
// DR value, and a spectrogram to draw. The audio is decoded as a stream, block by block: nothing
// holds the whole decoded file. No Qt, no global state beyond FFmpeg's log level; any number of
// calls may run at once on different threads, each on its own file.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SoundVerdict {
    lossless,     // a lossless file with no sign of a lossy or lower-rate source
    lossySource,  // a lossless file whose spectrum ends at a lossy encoder's low-pass
    upsampled,    // content ends at the Nyquist frequency of a lower sampling rate
    padded,       // the low bits are zero throughout: fewer effective bits than stored
    lossy,        // the file itself is lossy
};

// "lossless", "lossy-source", "upsampled", "padded", "lossy".
std::string_view soundVerdictName(SoundVerdict verdict) noexcept;

struct SoundAnalysis {
    SoundVerdict verdict = SoundVerdict::lossless;
    std::optional<double> cutoffHz;  // none for silence or too little audio
    // The rate whose Nyquist frequency the content ends at, for an upsampled file.
    std::optional<int> upsampledFromHz;
    // The bits that are not always zero, of the stored depth; none for a decoder that gives
    // floating-point samples (lossy codecs, float PCM) or for digital silence.
    std::optional<int> effectiveBits;
    std::optional<int> storedBits;
    std::optional<double> truePeakDbtp;     // none for digital silence
    std::optional<double> loudnessLufs;     // integrated, BS.1770; none below the absolute gate
    std::optional<double> loudnessRangeLu;  // none for a file shorter than the method needs
    std::optional<int> dr;                  // none for a file shorter than two 3-second blocks
    int64_t decodedMs = 0;                  // the audio decoded, less than the length for a damaged stream
    int sampleRate = 0;
    int channels = 0;
    bool lossyCodec = false;
    int decodeErrors = 0;  // packets the decoder refused and that were stepped over
};

// Time × frequency power in dB relative to a full-scale sine, averaged over the channels.
// Column c, bin b is db[c * bins + b]; bin b is at b * binHz, from 0 to the Nyquist frequency.
struct Spectrogram {
    int sampleRate = 0;
    int bins = 0;
    double binHz = 0;
    double columnSeconds = 0;  // the time that one column covers
    int columns = 0;
    std::vector<float> db;
};

enum class SoundAnalysisCode {
    ok,
    notBuilt,        // this build has no analysis
    cannotOpen,      // not a file FFmpeg opens, or not readable
    noAudio,         // no audio stream, or no decoder for it
    nothingDecoded,  // a stream whose every packet failed
    cancelled,
    timedOut,  // the decoder took longer than the bound
    outOfMemory,
};

struct SoundAnalysisOptions {
    bool spectrogram = true;
    int spectrogramColumns = 1200;  // the columns aimed at for the whole file (kept within twice this)
    // Wall-clock bound on the decoding: past it the analysis stops with timedOut.
    int64_t timeLimitMs = 10 * 60 * 1000;
    // Checked between packets and inside FFmpeg's reads; setting it ends the call with cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Called from the calling thread with the columns so far and the part of the file done
    // (0 to 1), at most about twenty times a second and once at the end.
    std::function<void(const Spectrogram& soFar, double fractionDone)> progress;
};

struct SoundAnalysisResult {
    SoundAnalysisCode code = SoundAnalysisCode::notBuilt;
    std::string error;        // the reason in words when code is not ok ("no audio stream")
    SoundAnalysis analysis;   // filled when code is ok
    Spectrogram spectrogram;  // filled when asked for; for cancelled and timedOut, the columns so far
};

// Decodes path's first audio stream and analyses it. path is file-system bytes. A build without
// FFmpeg answers notBuilt with "built without analysis".
SoundAnalysisResult analyseFile(const std::string& path, const SoundAnalysisOptions& options);
