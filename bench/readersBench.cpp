// Per format: the time to read one typical fixture from a warm page cache, with the platform
// reads and bytes read per file as counters; and the frame search's scan over junk.

#include "metadata/audioMetaData.h"
#include "metadata/mp3tags.h"
#include "support/faultInjection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string fixture(const char* name) { return std::string(TUNEWELL_FIXTURES_DIR) + "/" + name; }

void BM_ReadFixture(benchmark::State& state, const char* name)
{
    const NMBStringRef path = NMBStringFromFileSystemPath(fixture(name));
    // A name ending in .aifc is no AIFF by name alone; its reader is the AIFF reader.
    const int16_t byName = amdAudioFileType(path);
    const int16_t type = byName != amdFileTypeNone ? byName : int16_t{amdFileTypeAIFF};
    int64_t reads = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        FaultyPlatform counting;  // fails nothing; counts what the read asks of the system
        audioTags record;
        if (amdGetAudioMetaDataForFileOfType(path, type, &record) != 0) state.SkipWithError("not read");
        amdReleaseAudioMetaData(&record);
        reads += counting.reads();
        bytes += static_cast<int64_t>(counting.bytesRead());
    }
    const auto files = static_cast<double>(state.iterations());
    state.counters["reads/file"] = static_cast<double>(reads) / files;
    state.counters["bytes/file"] = static_cast<double>(bytes) / files;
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

// A file of junk with one MPEG frame header at its end: the search's cost per byte of junk.
class JunkFile {
public:
    enum class Junk { zeros, random, ffPairs };
    JunkFile(size_t junkBytes, Junk junk)
    {
        path_ = "/tmp/tunewell-junk-XXXXXX.mp3";
        const int fd = mkstemps(path_.data(), 4);
        std::vector<uint8_t> bytes(junkBytes, 0);
        std::mt19937 random(11);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (junk == Junk::random) bytes[i] = static_cast<uint8_t>(random());
            if (junk == Junk::ffPairs && i % 2 == 0) bytes[i] = 0xFF;  // 0xFF, then a byte that makes no header
        }
        // Random junk may hold a header by chance: break any, so that the search runs to the end.
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0) bytes[i + 1] = 0;
        const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x00};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.resize(bytes.size() + 417, 0);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        close(fd);
    }
    ~JunkFile() { std::remove(path_.c_str()); }
    NMBStringRef path() const { return NMBStringFromFileSystemPath(path_); }

private:
    std::string path_;
};

void BM_FrameSearchOverJunk(benchmark::State& state, JunkFile::Junk junk)
{
    constexpr size_t kJunk = 64u << 20;
    const JunkFile file(kJunk, junk);
    const NMBStringRef path = file.path();
    for (auto _ : state) {
        audioTags record;
        if (!mp3GetFileInfo(path, &record)) state.SkipWithError("frame not found");
        amdReleaseAudioMetaData(&record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kJunk));
}
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, zeros, JunkFile::Junk::zeros)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, random_bytes, JunkFile::Junk::random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, ff_00_pairs, JunkFile::Junk::ffPairs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
