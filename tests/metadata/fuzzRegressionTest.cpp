// Replays through the fuzz targets' own harness every committed fuzz finding (fuzz/regressions/
// <reader>/) and every fixture of each reader's formats under every window the harness can
// choose, down to a single byte.

#include "support/fuzzInput.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ReaderFiles {
    const char* reader;
    std::vector<std::string> suffixes;
};

const ReaderFiles kReaders[] = {
    {"mp3", {".mp3", ".mp2"}}, {"aac", {".m4a", ".m4b"}}, {"wave", {".wav"}}, {"aiff", {".aiff", ".aifc"}}};

constexpr int kWindowChoices = 6;

TEST(FuzzHarness, EveryFixtureReadsCleanlyUnderEveryWindow)
{
    int inputs = 0;
    for (const ReaderFiles& files : kReaders) {
        FuzzedReader reader{};
        ASSERT_TRUE(fuzzedReaderFromName(files.reader, &reader));
        for (const auto& entry : std::filesystem::directory_iterator(fixturePath(""))) {
            const std::string suffix = entry.path().extension().string();
            if (std::find(files.suffixes.begin(), files.suffixes.end(), suffix) == files.suffixes.end()) continue;
            const Bytes file = readWholeFile(entry.path().string());
            for (int window = 0; window < kWindowChoices; ++window) {
                Bytes input{static_cast<uint8_t>(window)};
                input.insert(input.end(), file.begin(), file.end());
                readFuzzInput(reader, input.data(), input.size());
                ++inputs;
            }
        }
    }
    EXPECT_GT(inputs, 100);  // the fixtures were found
}

TEST(FuzzHarness, CommittedFindingsReadCleanly)
{
    const std::filesystem::path root =
        std::filesystem::path(fixturePath("")).parent_path().parent_path().parent_path() / "fuzz" / "regressions";
    int findings = 0;
    for (const ReaderFiles& files : kReaders) {
        FuzzedReader reader{};
        ASSERT_TRUE(fuzzedReaderFromName(files.reader, &reader));
        if (!std::filesystem::is_directory(root / files.reader)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / files.reader)) {
            const Bytes input = readWholeFile(entry.path().string());
            readFuzzInput(reader, input.data(), input.size());
            ++findings;
        }
    }
    if (findings == 0) GTEST_SKIP() << "no fuzz findings are committed";
}

}  // namespace
