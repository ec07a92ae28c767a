#pragma once
// FFmpeg's decoding of a file's first audio stream, handed on block by block as interleaved
// float samples at the stream's first rate (converted, and resampled only if the rate changes
// inside the stream). The only module of the analysis that includes FFmpeg's headers.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ChannelRole { left, right, center, lfe, leftSurround, rightSurround, other };

struct DecodedStreamInfo {
    int sampleRate = 0;
    int channels = 0;
    std::vector<ChannelRole> roles;  // one a channel
    bool lossyCodec = false;
    std::optional<int> storedBits;  // integer samples only
    double durationSeconds = 0;     // as the container says; 0 when it does not
    std::string codecName;
};

enum class DecodeCode { ok, cannotOpen, noAudio, nothingDecoded, cancelled, timedOut, outOfMemory };

struct DecodeOutcome {
    DecodeCode code = DecodeCode::ok;
    std::string error;
    int64_t framesDecoded = 0;  // sample frames handed on
    int decodeErrors = 0;
    // The bits that are set in some sample, aligned to the top of 32 bits; integer samples only.
    uint32_t usedBits = 0;
    bool integerSamples = false;
};

struct DecodeLimits {
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;
};

struct DecodeSink {
    // Before the first block; answers false to stop (out of memory).
    std::function<bool(const DecodedStreamInfo&)> start;
    // frames × channels interleaved samples; fractionDone from 0 to 1 as far as it is known.
    std::function<void(const float* samples, size_t frames, double fractionDone)> block;
};

DecodeOutcome decodeAudioFile(const std::string& path, const DecodeLimits& limits, const DecodeSink& sink);
