// Per format: the time to read one typical fixture from a warm page cache, with the platform
// reads and bytes read per file as counters; the frame search's scan over junk; and tags of many
// short values, whose joining must stay linear.

#include "metadata/audioMetaData.h"
#include "metadata/mpeg/mp3tags.h"
#include "metadata/xiph/flacBlocks.h"
#include "support/byteBuilders.h"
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
void readCountingPlatformCalls(
    benchmark::State& state, const NMBStringRef& path, bool needsTitle, const amdReadRequest& request = {})
{
    const int16_t type = amdAudioFileType(path);
    int64_t reads = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        FaultyPlatform counting;  // fails nothing; counts what the read asks of the system
        audioRecord record;
        int16_t readType = type;
        if (amdGetAudioMetaDataForFileOfType(path, &readType, &record, request) != 0) state.SkipWithError("not read");
        if (needsTitle && record.title.isNull()) state.SkipWithError("tags not read");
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
BENCHMARK_CAPTURE(BM_ReadFixture, m4b_chapter_track_moov_first, "chapters-text-track-only.m4b");
BENCHMARK_CAPTURE(BM_ReadFixture, m4a_freeform_rate_three_covers, "aac-extras-mutagen.m4a");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_pcm_16bit, "pcm-16bit-stereo.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_24bit_extensible, "pcm-24bit-extensible.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, aiff_id3_chunk, "aiff-with-id3-chunk.aiff");
BENCHMARK_CAPTURE(BM_ReadFixture, aifc_sowt, "aifc-sowt.aifc");
BENCHMARK_CAPTURE(BM_ReadFixture, aiff_text_chunks, "aiff-text-chunks.aiff");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_list_info, "pcm-16bit-list-info.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, wav_id3_chunk_cover, "pcm-id3-chunk-cover.wav");
BENCHMARK_CAPTURE(BM_ReadFixture, aac_adts_id3v2, "adts-id3v2-22050-mono.aac");
BENCHMARK_CAPTURE(BM_ReadFixture, flac_tagged_two_pictures, "flac-8000-mono-tagged.flac");
BENCHMARK_CAPTURE(BM_ReadFixture, flac_padding_8k, "flac-44100-stereo-untagged.flac");
BENCHMARK_CAPTURE(BM_ReadFixture, ogg_vorbis_tagged, "vorbis-8000-mono.ogg");
BENCHMARK_CAPTURE(BM_ReadFixture, ogg_vorbis_cover_over_pages, "vorbis-cover-over-pages.ogg");
BENCHMARK_CAPTURE(BM_ReadFixture, opus_tagged_cover, "opus-8000-mono.opus");
BENCHMARK_CAPTURE(BM_ReadFixture, ogg_flac, "ogg-flac-8000-mono.oga");
BENCHMARK_CAPTURE(BM_ReadFixture, mp3_apev2_cover, "apev2-tags.mp3");

// The type test by name alone, over names of a library: what every file found in a folder costs
// before it is read.
void BM_FileTypeOfName(benchmark::State& state)
{
    const char* const names[] = {"01 Song.mp3", "02 Song.m4a", "Book.m4b", "Take.wav", "Take.aiff", "Take.aifc",
        "cover.jpg", "notes.txt", "Clip.aac", "Tone.m4r", "03 Song.MP3", "playlist.m3u"};
    std::vector<NMBStringRef> paths;
    for (const char* name : names) paths.push_back(NMBStringFromFileSystemPath(name));
    int64_t audio = 0;
    for (auto _ : state)
        for (const NMBStringRef& name : paths) audio += amdFileTypeForNameAndCodes(name, HFSCodes{}) != amdFileTypeNone;
    benchmark::DoNotOptimize(audio);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(names)));
}
BENCHMARK(BM_FileTypeOfName);

// A file in the temporary folder of head and, from tailAt on, tail; what lies between is a hole,
// so that a long file costs no disk. Removed afterwards.
class TemporaryFile {
public:
    TemporaryFile(const char* suffix, const Bytes& head, const Bytes& tail = {}, uint64_t tailAt = 0)
    {
        path_ = std::string("/tmp/tunewell-bench-XXXXXX") + suffix;
        const int fd = mkstemps(path_.data(), static_cast<int>(std::strlen(suffix)));
        const bool written = fd >= 0 && write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
            (tail.empty() ||
                pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(tailAt)) == static_cast<ssize_t>(tail.size()));
        if (!written) std::abort();
        close(fd);
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    NMBStringRef path() const { return NMBStringFromFileSystemPath(path_); }

private:
    std::string path_;
};

// A WAV file whose LIST/INFO and id3 chunks sit behind 50 MB of sound data: the walk steps over
// the data and finds both tail chunks in the one window that step loads. The reader never reads
// the sound data.
void BM_WaveTagsBehindTheSound(benchmark::State& state)
{
    constexpr uint32_t kSoundBytes = 50'000'000;
    const Bytes tail = concat(
        {riffChunk("LIST", concat({ByteWriter().text("INFO"), riffChunk("INAM", ByteWriter().text("Tail Title"))})),
            riffChunk("id3 ", id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "ID3 Title"))}))});
    const Bytes format = ByteWriter().le16(1).le16(2).le32(44100).le32(176400).le16(4).le16(16);
    const Bytes head = concat(
        {ByteWriter().text("RIFF").le32(static_cast<uint32_t>(4 + 24 + 8 + kSoundBytes + tail.size())).text("WAVE"),
            riffChunk("fmt ", format), ByteWriter().text("data").le32(kSoundBytes)});
    const TemporaryFile file(".wav", head, tail, head.size() + kSoundBytes);
    readCountingPlatformCalls(state, file.path(), true);
}
BENCHMARK(BM_WaveTagsBehindTheSound);

// An Opus file whose comment packet holds a 200 KB cover over four pages, comments before and
// after it, read as the window asks (the whole picture) and as the command line does (its head).
void BM_OpusCoverOverPages(benchmark::State& state, uint8_t picture)
{
    const std::string cover = "METADATA_BLOCK_PICTURE=" +
        base64Text(flacPictureBody(kFlacPictureFrontCover, "image/jpeg", jpegPicture(150'000, 16, 640, 480)));
    const Bytes tags =
        concat({ByteWriter().text("OpusTags"), vorbisCommentBody("libopus", {"TITLE=Before", cover, "ARTIST=After"})});
    OggPageFields fields{.headerType = 2, .granule = 0, .serial = 1, .sequence = 0};
    Bytes file =
        oggPagesOfPacket(&fields, ByteWriter().text("OpusHead").u8(1).u8(2).le16(312).le32(48000).le16(0).u8(0));
    fields.headerType = 0;
    for (const Bytes& packet : {tags, Bytes(3000, 0x11)}) {
        const Bytes pages = oggPagesOfPacket(&fields, packet);
        file.insert(file.end(), pages.begin(), pages.end());
    }
    fields.headerType = 4;
    fields.granule = 48312;
    const Bytes last = oggPagesOfPacket(&fields, Bytes(3000, 0x22));
    file.insert(file.end(), last.begin(), last.end());
    const TemporaryFile opus(".opus", file);
    readCountingPlatformCalls(state, opus.path(), true, amdReadRequest{.picture = picture});
}
BENCHMARK_CAPTURE(BM_OpusCoverOverPages, whole_picture, amdPictureWhole);
BENCHMARK_CAPTURE(BM_OpusCoverOverPages, picture_head, amdPictureHead);

// Two 417-byte frames of MPEG-1 Layer III at 128 kbit/s: a stream that confirms itself.
void appendTwoFrames(Bytes* bytes)
{
    for (int frame = 0; frame < 2; ++frame) {
        const Bytes header = ByteWriter().bytes({0xFF, 0xFB, 0x90, 0x00}).fill(413);
        bytes->insert(bytes->end(), header.begin(), header.end());
    }
}

// Junk as long as the search goes (a mebibyte) with the stream at its end: the search's cost
// per byte of junk.
enum class Junk { zeros, random, ffPairs };

Bytes junkFile(size_t junkBytes, Junk junk)
{
    Bytes bytes(junkBytes, 0);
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
    const TemporaryFile file(".mp3", junkFile(kJunk, junk));
    const NMBStringRef path = file.path();
    for (auto _ : state) {
        audioRecord record;
        if (!mpegGetFileInfo(path, &record)) state.SkipWithError("frame not found");
        amdReleaseAudioMetaData(&record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kJunk));
}
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, zeros, Junk::zeros)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, random_bytes, Junk::random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSearchOverJunk, ff_00_pairs, Junk::ffPairs)->Unit(benchmark::kMillisecond);

// An ID3v2.4 tag of `frames` artist frames, each of `values` values "a" ended by a terminator,
// before the stream.
Bytes manyValuesFile(uint32_t frames, uint32_t values)
{
    ByteWriter valueBytes;
    for (uint32_t v = 0; v < values; ++v) valueBytes.bytes({'a', 0});
    const Bytes frame = id3Frame(4, "TPE1", id3Text(0, valueBytes.get()));
    Bytes body;
    for (uint32_t f = 0; f < frames; ++f) body.insert(body.end(), frame.begin(), frame.end());
    Bytes file = id3Tag(4, {body});
    appendTwoFrames(&file);
    return file;
}

// 40,000 values in one frame (an 81 KB tag), and 8,000 frames of one value each (a 96 KB tag).
void BM_ManyShortValues(benchmark::State& state)
{
    const auto frames = static_cast<uint32_t>(state.range(0));
    const auto values = static_cast<uint32_t>(state.range(1));
    const TemporaryFile file(".mp3", manyValuesFile(frames, values));
    const NMBStringRef path = file.path();
    for (auto _ : state) {
        audioRecord record;
        if (!mpegGetFileInfo(path, &record) ||
            NMBStringGetLength(record.artist) != static_cast<int32_t>(frames * values * 2 - 1))
            state.SkipWithError("values not joined");
        amdReleaseAudioMetaData(&record);
    }
}
BENCHMARK(BM_ManyShortValues)->Args({1, 40000})->Args({8000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
