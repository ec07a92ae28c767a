#include "analysis/audioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr const char* kAudioDemuxers =
    "mp3,mov,aac,wav,w64,xwma,aiff,flac,ogg,ape,wv,tta,mpc,mpc8,dsf,iff,caf,asf,matroska,tak,ac3,eac3,dts,"
    "mlp,truehd,amr,au";

// Packets the decoder refuses one after another before the stream is taken as beyond repair.
constexpr int kMaxConsecutiveDecodeErrors = 1000;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// FFmpeg prints nothing of ours: a damaged file's complaints are counted, not logged.
void quietenFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct Interrupt {
    const DecodeLimits* limits;
    bool timedOut = false;
    bool cancelled = false;
    bool due()
    {
        if (limits->cancel != nullptr && limits->cancel->load(std::memory_order_relaxed)) cancelled = true;
        if (std::chrono::steady_clock::now() >= limits->deadline) timedOut = true;
        return cancelled || timedOut;
    }
};

extern "C" int interruptCallback(void* opaque) { return static_cast<Interrupt*>(opaque)->due() ? 1 : 0; }

ChannelRole roleOf(AVChannel channel)
{
    switch (channel) {
    case AV_CHAN_FRONT_LEFT: return ChannelRole::left;
    case AV_CHAN_FRONT_RIGHT: return ChannelRole::right;
    case AV_CHAN_FRONT_CENTER: return ChannelRole::center;
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2: return ChannelRole::lfe;
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_BACK_LEFT: return ChannelRole::leftSurround;
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_BACK_RIGHT: return ChannelRole::rightSurround;
    default: return ChannelRole::other;
    }
}

std::vector<ChannelRole> rolesOf(const AVChannelLayout& layout)
{
    std::vector<ChannelRole> roles;
    for (int index = 0; index < layout.nb_channels; ++index)
        roles.push_back(layout.order == AV_CHANNEL_ORDER_UNSPEC
                ? ChannelRole::other
                : roleOf(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(index))));
    // A stream that names no channels: one is mono, two are a stereo pair.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels == 2)
        roles = {ChannelRole::left, ChannelRole::right};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels == 1) roles = {ChannelRole::center};
    return roles;
}

bool integerFormat(AVSampleFormat format)
{
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32: return true;
    default: return false;
    }
}

// The set bits of every sample of the frame, aligned to the top of 32 bits.
uint32_t usedBitsOf(const AVFrame& frame)
{
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame.ch_layout.nb_channels;
    const size_t perPlane = static_cast<size_t>(frame.nb_samples) * static_cast<size_t>(planar ? 1 : channels);
    const int planes = planar ? channels : 1;
    uint32_t used = 0;
    for (int plane = 0; plane < planes; ++plane) {
        const uint8_t* data = frame.extended_data[plane];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            for (size_t i = 0; i < perPlane; ++i)
                used |= static_cast<uint32_t>(static_cast<uint8_t>(data[i] ^ 0x80u)) << 24;
            break;
        case AV_SAMPLE_FMT_S16: {
            const auto* samples = reinterpret_cast<const uint16_t*>(data);
            uint32_t bits = 0;
            for (size_t i = 0; i < perPlane; ++i) bits |= samples[i];
            used |= bits << 16;
            break;
        }
        case AV_SAMPLE_FMT_S32: {
            const auto* samples = reinterpret_cast<const uint32_t*>(data);
            for (size_t i = 0; i < perPlane; ++i) used |= samples[i];
            break;
        }
        default: break;
        }
    }
    return used;
}

std::optional<int> storedBitsOf(const AVCodecContext& codec)
{
    if (!integerFormat(codec.sample_fmt)) return std::nullopt;
    if (codec.bits_per_raw_sample > 0) return codec.bits_per_raw_sample;
    return av_get_bytes_per_sample(codec.sample_fmt) * 8;
}

bool lossyCodec(AVCodecID id)
{
    // FFmpeg calls DSD lossy for its conversion to PCM; the file itself holds the 1-bit stream whole.
    switch (id) {
    case AV_CODEC_ID_DSD_LSBF:
    case AV_CODEC_ID_DSD_MSBF:
    case AV_CODEC_ID_DSD_LSBF_PLANAR:
    case AV_CODEC_ID_DSD_MSBF_PLANAR:
    case AV_CODEC_ID_DST: return false;
    default: break;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    if (descriptor == nullptr) return false;
    return (descriptor->props & AV_CODEC_PROP_LOSSY) != 0 && (descriptor->props & AV_CODEC_PROP_LOSSLESS) == 0;
}

class Decoding {
public:
    Decoding(const DecodeLimits& limits, const DecodeSink& sink) : interrupt_{&limits}, sink_(sink) { }
    ~Decoding()
    {
        av_channel_layout_uninit(&outputLayout_);
        av_channel_layout_uninit(&inputLayout_);
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    DecodeOutcome run(const std::string& path);

private:
    bool open(const std::string& path);
    bool convert(const AVFrame& frame);
    bool handOn(const AVFrame* frame);
    bool drain();
    double fractionDone() const;
    void fail(DecodeCode code, std::string error)
    {
        outcome_.code = code;
        outcome_.error = std::move(error);
    }
    bool stopped()
    {
        if (!interrupt_.due()) return false;
        fail(interrupt_.cancelled ? DecodeCode::cancelled : DecodeCode::timedOut,
            interrupt_.cancelled ? "cancelled" : "decoding took longer than allowed");
        return true;
    }

    Interrupt interrupt_;
    const DecodeSink& sink_;
    DecodeOutcome outcome_;
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    int stream_ = -1;
    DecodedStreamInfo info_;
    AVChannelLayout outputLayout_{};
    // What the converter was set up for; a frame of another kind sets it up again.
    int inputRate_ = 0;
    int inputFormat_ = -1;
    AVChannelLayout inputLayout_{};
    std::vector<float> output_;
    int64_t fileSize_ = 0;
};

bool Decoding::open(const std::string& path)
{
    // Opening a FIFO or a device could wait for ever; only a regular file holds a stream.
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        fail(DecodeCode::cannotOpen, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        fail(DecodeCode::cannotOpen, "not a regular file");
        return false;
    }
    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return false;
    }
    format->interrupt_callback = AVIOInterruptCB{interruptCallback, &interrupt_};
    // A path is a file, whatever it looks like: "http:x.flac" or "concat:a|b" in a folder would
    // otherwise be a URL, and a playlist's demuxer would follow it elsewhere. Only the local file
    // protocol, and only the demuxers of the formats that Tunewell reads.
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "protocol_whitelist", "file", 0);
    av_dict_set(&settings, "format_whitelist", kAudioDemuxers, 0);
    const std::string url = "file:" + path;
    // On failure avformat_open_input frees the context itself.
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &settings);
    av_dict_free(&settings);
    if (opened < 0) {
        // Probing bytes that no demuxer claims ends in one of these two.
        if (!stopped())
            fail(DecodeCode::cannotOpen,
                opened == AVERROR_INVALIDDATA || opened == AVERROR(EINVAL) ? "not a stream that FFmpeg recognises"
                                                                           : errorText(opened));
        return false;
    }
    format_.reset(format);
    const int probed = avformat_find_stream_info(format, nullptr);
    if (stopped()) return false;
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) {
        fail(DecodeCode::noAudio,
            stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio"
                : probed < 0                     ? errorText(probed)
                                                 : "no audio stream");
        return false;
    }
    const AVStream* stream = format->streams[stream_];
    codec_.reset(avcodec_alloc_context3(decoder));
    frame_.reset(av_frame_alloc());
    if (!codec_ || !frame_ || avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return false;
    }
    codec_->thread_count = 1;  // one core a file; -j spreads files over cores
    const int codecOpened = avcodec_open2(codec_.get(), decoder, nullptr);
    if (codecOpened < 0 || codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) {
        fail(DecodeCode::noAudio,
            codecOpened < 0 ? "the decoder refused the stream: " + errorText(codecOpened)
                            : "the stream names no rate or channels");
        return false;
    }
    info_.sampleRate = codec_->sample_rate;
    info_.lossyCodec = lossyCodec(decoder->id);
    info_.storedBits = storedBitsOf(*codec_);
    info_.codecName = decoder->name;
    if (stream->duration > 0 && stream->time_base.den > 0)
        info_.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration > 0)
        info_.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&outputLayout_, codec_->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&outputLayout_, &codec_->ch_layout) < 0) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return false;
    }
    info_.channels = outputLayout_.nb_channels;
    info_.roles = rolesOf(codec_->ch_layout);
    info_.roles.resize(static_cast<size_t>(info_.channels), ChannelRole::other);
    if (format->pb != nullptr) fileSize_ = avio_size(format->pb);
    outcome_.integerSamples = info_.storedBits.has_value();
    return true;
}

double Decoding::fractionDone() const
{
    if (fileSize_ > 0 && format_->pb != nullptr)
        return std::clamp(static_cast<double>(avio_tell(format_->pb)) / static_cast<double>(fileSize_), 0.0, 1.0);
    if (info_.durationSeconds > 0)
        return std::clamp(
            static_cast<double>(outcome_.framesDecoded) / info_.sampleRate / info_.durationSeconds, 0.0, 1.0);
    return 0;
}

bool Decoding::convert(const AVFrame& frame)
{
    AVChannelLayout layout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0)
        return false;
    const bool same = resampler_ && inputRate_ == frame.sample_rate && inputFormat_ == frame.format &&
        av_channel_layout_compare(&layout, &inputLayout_) == 0;
    if (!same) {
        SwrContext* resampler = nullptr;
        if (swr_alloc_set_opts2(&resampler, &outputLayout_, AV_SAMPLE_FMT_FLT, info_.sampleRate, &layout,
                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            av_channel_layout_uninit(&layout);
            return false;
        }
        resampler_.reset(resampler);
        inputRate_ = frame.sample_rate;
        inputFormat_ = frame.format;
        av_channel_layout_uninit(&inputLayout_);
        inputLayout_ = layout;
    } else {
        av_channel_layout_uninit(&layout);
    }
    return true;
}

// Converts a frame (or, with none, what the converter still holds) and hands it on.
bool Decoding::handOn(const AVFrame* frame)
{
    if (frame != nullptr && !convert(*frame)) {
        fail(DecodeCode::outOfMemory, "cannot convert the decoded samples");
        return false;
    }
    if (!resampler_) return true;
    const int inputFrames = frame != nullptr ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(resampler_.get(), inputFrames);
    if (room <= 0) return true;
    try {
        output_.resize(static_cast<size_t>(room) * static_cast<size_t>(info_.channels));
    } catch (const std::bad_alloc&) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return false;
    }
    auto* out = reinterpret_cast<uint8_t*>(output_.data());
    const int converted = swr_convert(resampler_.get(), &out, room,
        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
    if (converted < 0) {
        fail(DecodeCode::outOfMemory, "cannot convert the decoded samples");
        return false;
    }
    if (converted > 0) {
        outcome_.framesDecoded += converted;
        sink_.block(output_.data(), static_cast<size_t>(converted), fractionDone());
    }
    return true;
}

// Takes every frame the decoder has ready.
bool Decoding::drain()
{
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) {
            ++outcome_.decodeErrors;
            return true;
        }
        if (outcome_.integerSamples && integerFormat(static_cast<AVSampleFormat>(frame_->format)))
            outcome_.usedBits |= usedBitsOf(*frame_);
        const bool handed = handOn(frame_.get());
        av_frame_unref(frame_.get());
        if (!handed) return false;
    }
}

DecodeOutcome Decoding::run(const std::string& path)
{
    quietenFfmpeg();
    interrupt_.due();
    if (stopped() || !open(path)) return outcome_;
    if (!sink_.start(info_)) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return outcome_;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) {
        fail(DecodeCode::outOfMemory, "out of memory");
        return outcome_;
    }
    int consecutiveErrors = 0;
    std::string lastError;
    for (;;) {
        if (stopped()) return outcome_;
        const int read = av_read_frame(format_.get(), packet.get());
        if (read < 0) {
            if (stopped()) return outcome_;
            break;  // the end, or a read error: what was decoded stands
        }
        if (packet->stream_index != stream_) {
            av_packet_unref(packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(codec_.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            ++outcome_.decodeErrors;
            lastError = errorText(sent);
            if (++consecutiveErrors > kMaxConsecutiveDecodeErrors) break;
            continue;
        }
        consecutiveErrors = 0;
        if (!drain()) return outcome_;
    }
    avcodec_send_packet(codec_.get(), nullptr);
    if (!drain()) return outcome_;
    // A converter that changed the rate still holds the last few samples.
    if (inputRate_ != info_.sampleRate && !handOn(nullptr)) return outcome_;
    if (outcome_.framesDecoded == 0)
        fail(DecodeCode::nothingDecoded, lastError.empty() ? "no audio decoded" : "no audio decoded: " + lastError);
    return outcome_;
}

}  // namespace

DecodeOutcome decodeAudioFile(const std::string& path, const DecodeLimits& limits, const DecodeSink& sink)
{
    try {
        Decoding decoding(limits, sink);
        return decoding.run(path);
    } catch (const std::bad_alloc&) {
        return DecodeOutcome{DecodeCode::outOfMemory, "out of memory"};
    }
}
