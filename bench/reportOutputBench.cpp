// One file's JSON line and text block, formatted from a record held in memory: what the workers
// spend on output beside the read, for a file with only the basic fields, one with a few of the
// further ones, and one with long lists printed by --all-tags.

#include "cli/reportOutput.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

NMBStringRef lit(std::string_view text) { return NMBStringFromLiteral(text); }

FileReport basicReport()
{
    FileReport report;
    report.path = "/music/Zo\xC3\xAB M\xC3\xBCller/\xC3\x89t\xC3\xA9 \xC3\xA0 Paris/03 Caf\xC3\xA9 Noir.mp3";
    report.pathString = NMBStringFromFileSystemPath(report.path);
    report.size = 5123456;
    report.fileType = amdFileTypeMP3;
    report.read = true;
    audioRecord& r = report.record;
    r.durationSeconds = 245;
    r.durationMs = 245123;
    r.bitRate = 256;
    r.sampleRate = 44100;
    r.channelMode = 1;
    r.mpeg.version = 3;
    r.mpeg.layer = 1;
    r.tagKind = amdTagID3v24;
    r.year = 2021;
    r.track = 3;
    r.trackCount = 12;
    r.title = lit("Caf\u00E9 Noir");
    r.artist = lit("Zo\u00EB M\u00FCller");
    r.album = lit("\u00C9t\u00E9 \u00E0 Paris");
    r.genreText = lit("Rock");
    r.encoder = lit("LAME 3.100");
    report.cover = CoverSummary{fourCharCode("JPEG"), 48213, PictureDimensions{600, 600}};
    return report;
}

void withTexts(FileReport* report)
{
    report->texts = fileDisplayTexts(report->pathString, report->size, report->fileType, true, report->record);
}

FileReport someExtrasReport()
{
    FileReport report = basicReport();
    recordExtras& x = report.record.extras;
    x.codec = amdCodecMP3;
    x.encoderSettings = lit("LAME3.100 -V2 (VBR), lowpass 19.5 kHz");
    x.encoderDelay = 576;
    x.encoderPadding = 1152;
    x.replayGain.trackGainDb = -6.2;
    x.replayGain.trackPeak = 0.988553;
    x.replayGain.albumGainDb = -7.0;
    x.musicBrainz.recordingId = lit("0c1b4fb9-5ad0-4a9b-a3ad-9bb8c8c4b0a8");
    x.musicBrainz.albumId = lit("5f1c5ad2-3b0e-4a1f-9a47-0d5a3c1e2b11");
    x.pictures = {{3, lit("Front"), kPictureTypeJPEG, 48213, 600, 600}, {4, lit(""), kPictureTypePNG, 9000, 300, 300}};
    return report;
}

FileReport longListsReport()
{
    FileReport report = someExtrasReport();
    report.allTags = true;
    recordExtras& x = report.record.extras;
    for (uint64_t i = 0; i < 64; ++i) x.chapters.push_back({i * 60000, (i + 1) * 60000, lit("Chapter title")});
    for (int i = 0; i < 64; ++i) x.tags.push_back({lit("TXXX:Some key"), lit("A value of some length")});
    return report;
}

template <FileReport (*Make)(), std::string (*Format)(const FileReport&)> void formatOne(benchmark::State& state)
{
    FileReport report = Make();
    withTexts(&report);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = Format(report);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_JsonLineBasic(benchmark::State& state) { formatOne<basicReport, jsonLine>(state); }
void BM_JsonLineSomeExtras(benchmark::State& state) { formatOne<someExtrasReport, jsonLine>(state); }
void BM_JsonLineLongLists(benchmark::State& state) { formatOne<longListsReport, jsonLine>(state); }
void BM_TextBlockBasic(benchmark::State& state) { formatOne<basicReport, textBlock>(state); }
void BM_TextBlockSomeExtras(benchmark::State& state) { formatOne<someExtrasReport, textBlock>(state); }
void BM_TextBlockLongLists(benchmark::State& state) { formatOne<longListsReport, textBlock>(state); }
BENCHMARK(BM_JsonLineBasic);
BENCHMARK(BM_JsonLineSomeExtras);
BENCHMARK(BM_JsonLineLongLists);
BENCHMARK(BM_TextBlockBasic);
BENCHMARK(BM_TextBlockSomeExtras);
BENCHMARK(BM_TextBlockLongLists);

}  // namespace

BENCHMARK_MAIN();
