// Per format: the time to read one typical fixture from a warm page cache, with the platform
// reads and bytes read per file as counters; the frame search's scan over junk; and tags of many
// short values, whose joining must stay linear.

#include "metadata/audioMetaData.h"
#include "metadata/mp3tags.h"
#include "support/faultInjection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string fixture(const char* name) { return std::string(TUNEWELL_FIXTURES_DIR) + "/" + name; }

// Reads the file once per iteration, with the platform reads and bytes read per file as counters.
void readCountingPlatformCalls(benchmark::State& state, const NMBStringRef& path, bool needsTitle)
{
    const int16_t type = amdAudioFileType(path);
    int64_t reads = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        FaultyPlatform counting;  // fails nothing; counts what the read asks of the system
        audioTags record;
        if (amdGetAudioMetaDataForFileOfType(path, type, &record) != 0) state.SkipWithError("not read");
        if (needsTitle && record.mp3SongTitleString.isNull()) state.SkipWithError("tags not read");
        amdReleaseAudioMetaData(&record);
        reads += counting.reads();
        bytes += static_cast<int64_t>(counting.bytesRead());
    }
    const auto files = static_cast<double>(state.iterations());
    state.counters["reads/file"] = static_cast<double>(reads) / files;
    state.counters["bytes/file"] = static_cast<double>(bytes) / files;
}

void BM_ReadFixture(benchmark::State& state, const char* name)
{
    readCountingPlatformCalls(state, NMBStringFromFileSystemPath(fixture(name)), false);
}
BENCHMARK_CAPTURE(BM_ReadFixture, mp3_id3v24_no_picture, "id3v24-utf8.mp3");
BENCHMARK_CAPTURE(BM_ReadFixture, mp3_id3v23_jpeg_cover, "apic-jpeg-front-cover.mp3");
BENCHMARK_CAPTURE(BM_ReadFixture, mp3_id3v1_only, "id3v1.1-track.mp3");
BENCHMARK_CAPTURE(BM_ReadFixture, mp3_vbr_untagged, "vbr-xing-lame.mp3");
BENCHMARK_CAPTURE(BM_ReadFixture, m4a_moov_after_mdat, "moov-after-mdat.m4a");
BENCHMARK_CAPTURE(BM_ReadFixture, m4a_moov_first_cover, "moov-first.m4a");
BENCHMARK_CAPTURE(BM_ReadFixture, m4b_audiobook, "audiobook.m4b");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_pcm_16bit, "pcm-16bit-stereo.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_24bit_extensible, "pcm-24bit-extensible.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, aiff_id3_chunk, "aiff-with-id3-chunk.aiff");
BENCHMARK_CAPTURE(BM_ReadFixture, aifc_sowt, "aifc-sowt.aifc");
BENCHMARK_CAPTURE(BM_ReadFixture, aiff_text_chunks, "aiff-text-chunks.aiff");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_list_info, "pcm-16bit-list-info.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_id3_chunk_cover, "pcm-id3-chunk-cover.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, aac_adts_id3v2, "adts-id3v2-22050-mono.aac");

// A WAV file whose LIST/INFO and id3 chunks sit behind 50 MB of sound data: the walk steps over
// the data and finds both tail chunks in the one window that step loads.
class TaggedWaveFile {
public:
    TaggedWaveFile()
    {
        constexpr uint32_t kSoundBytes = 50'000'000;
        path_ = "/tmp/tunewell-tail-tags-XXXXXX.wav";
        const int fd = mkstemps(path_.data(), 4);
        std::vector<uint8_t> tail;
        const auto le32 = [&tail](uint32_t v) {
            for (int shift = 0; shift < 32; shift += 8) tail.push_back(static_cast<uint8_t>(v >> shift));
        };
        const auto text = [&tail](const char* t) { tail.insert(tail.end(), t, t + std::strlen(t)); };
        text("LIST");
        le32(4 + 8 + 10);
        text("INFOINAM");
        le32(10);
        text("Tail Title");
        text("id3 ");
        le32(10 + 10 + 10);
        const uint8_t tag[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20, 'T', 'I', 'T', '2', 0, 0, 0, 10, 0, 0, 0};
        tail.insert(tail.end(), tag, tag + sizeof tag);
        text("ID3 Title");
        std::vector<uint8_t> head;
        const auto put = [&head](const std::vector<uint8_t>& bytes) {
            head.insert(head.end(), bytes.begin(), bytes.end());
        };
        const uint32_t riffSize = 4 + 24 + 8 + kSoundBytes + static_cast<uint32_t>(tail.size());
        put({'R', 'I', 'F', 'F', static_cast<uint8_t>(riffSize), static_cast<uint8_t>(riffSize >> 8),
            static_cast<uint8_t>(riffSize >> 16), static_cast<uint8_t>(riffSize >> 24), 'W', 'A', 'V', 'E'});
        put({'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0});
        put({'d', 'a', 't', 'a', static_cast<uint8_t>(kSoundBytes), static_cast<uint8_t>(kSoundBytes >> 8),
            static_cast<uint8_t>(kSoundBytes >> 16), static_cast<uint8_t>(kSoundBytes >> 24)});
        // The sound data is a hole: the file is sparse, and the reader never reads it.
        const bool written = fd >= 0 && write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
            pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(head.size() + kSoundBytes)) ==
                static_cast<ssize_t>(tail.size());
        if (!written) std::abort();
        close(fd);
    }
    ~TaggedWaveFile() { std::remove(path_.c_str()); }
    TaggedWaveFile(const TaggedWaveFile&) = delete;
    TaggedWaveFile& operator=(const TaggedWaveFile&) = delete;
    NMBStringRef path() const { return NMBStringFromFileSystemPath(path_); }

private:
    std::string path_;
};

void BM_WaveTagsBehindTheSound(benchmark::State& state)
{
    const TaggedWaveFile file;
    readCountingPlatformCalls(state, file.path(), true);
}
BENCHMARK(BM_WaveTagsBehindTheSound);

// A file of these bytes in the temporary folder, removed afterwards.
class TemporaryMp3 {
public:
    explicit TemporaryMp3(const std::vector<uint8_t>& bytes)
    {
        path_ = "/tmp/tunewell-bench-XXXXXX.mp3";
        const int fd = mkstemps(path_.data(), 4);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        close(fd);
    }
    ~TemporaryMp3() { std::remove(path_.c_str()); }
    TemporaryMp3(const TemporaryMp3&) = delete;
    TemporaryMp3& operator=(const TemporaryMp3&) = delete;
    NMBStringRef path() const { return NMBStringFromFileSystemPath(path_); }

private:
    std::string path_;
};

// Two 417-byte frames of MPEG-1 Layer III at 128 kbit/s: a stream that confirms itself.
void appendTwoFrames(std::vector<uint8_t>* bytes)
{
    for (int frame = 0; frame < 2; ++frame) {
        const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x00};
        bytes->insert(bytes->end(), header, header + 4);
        bytes->resize(bytes->size() + 413, 0);
    }
}

// Junk as long as the search goes (a mebibyte) with the stream at its end: the search's cost
// per byte of junk.
enum class Junk { zeros, random, ffPairs };

std::vector<uint8_t> junkFile(size_t junkBytes, Junk junk)
{
    std::vector<uint8_t> bytes(junkBytes, 0);
    std::mt19937 random(11);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (junk == Junk::random) bytes[i] = static_cast<uint8_t>(random());
        if (junk == Junk::ffPairs && i % 2 == 0) bytes[i] = 0xFF;  // 0xFF, then a byte that makes no header
    }
    // Random junk may hold a header by chance: break any, so that the search runs to the end.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0) bytes[i + 1] = 0;
    appendTwoFrames(&bytes);
    return bytes;
}

void BM_FrameSearchOverJunk(benchmark::State& state, Junk junk)
{
    constexpr size_t kJunk = (1u << 20) - 4;
    const TemporaryMp3 file(junkFile(kJunk, junk));
    const NMBStringRef path = file.path();
    for (auto _ : state) {
        audioTags record;
        if (!mp3GetFileInfo(path, &record)) state.SkipWithError("frame not found");
        amdReleaseAudioMetaData(&record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kJunk));
}
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, zeros, Junk::zeros)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, random_bytes, Junk::random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, ff_00_pairs, Junk::ffPairs)->Unit(benchmark::kMillisecond);

void appendBigEndian32(std::vector<uint8_t>* bytes, uint32_t value, bool synchsafe)
{
    const uint32_t shift = synchsafe ? 7 : 8;
    const uint32_t mask = synchsafe ? 0x7F : 0xFF;
    for (uint32_t i = 4; i-- > 0;) bytes->push_back(static_cast<uint8_t>(value >> (shift * i) & mask));
}

// An ID3v2.4 tag of `frames` artist frames, each of `values` values "a" ended by a terminator,
// before the stream.
std::vector<uint8_t> manyValuesFile(uint32_t frames, uint32_t values)
{
    std::vector<uint8_t> body;
    for (uint32_t f = 0; f < frames; ++f) {
        body.insert(body.end(), {'T', 'P', 'E', '1'});
        appendBigEndian32(&body, 1 + 2 * values, true);
        body.insert(body.end(), {0, 0, 0});  // flags, then the encoding: ISO-8859-1
        for (uint32_t v = 0; v < values; ++v) body.insert(body.end(), {'a', 0});
    }
    std::vector<uint8_t> file{'I', 'D', '3', 4, 0, 0};
    appendBigEndian32(&file, static_cast<uint32_t>(body.size()), true);
    file.insert(file.end(), body.begin(), body.end());
    appendTwoFrames(&file);
    return file;
}

// 40,000 values in one frame (an 81 KB tag), and 8,000 frames of one value each (a 96 KB tag).
void BM_ManyShortValues(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    const auto values = static_cast<uint32_t>(state.range(1));
    const TemporaryMp3 file(manyValuesFile(frames, values));
    const NMBStringRef path = file.path();
    for (auto _ : state) {
        audioTags record;
        if (!mp3GetFileInfo(path, &record) ||
            NMBStringGetLength(record.mp3ArtistString) != static_cast<int32_t>(frames * values * 2 - 1))
            state.SkipWithError("values not joined");
        amdReleaseAudioMetaData(&record);
    }
}
BENCHMARK(BM_ManyShortValues)->Args({1, 40000})->Args({8000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
