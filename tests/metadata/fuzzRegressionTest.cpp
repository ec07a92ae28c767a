// Replays through the fuzz targets' own harness every committed fuzz finding (fuzz/regressions/
// <reader>/) and every fixture and seed (fuzz/seeds/<reader>/) of each reader's formats under
// every window the harness can choose, down to a single byte.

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

std::filesystem::path fuzzFolder()
{
    return std::filesystem::path(fixturePath("")).parent_path().parent_path().parent_path() / "fuzz";
}

TEST(FuzzHarness, EveryFixtureReadsCleanlyUnderEveryWindow)
{
    int inputs = 0;
    for (const ReaderFiles& files : kReaders) {
        FuzzedReader reader{};
        ASSERT_TRUE(fuzzedReaderFromName(files.reader, &reader));
        std::vector<std::filesystem::path> folders{fixturePath("")};
        if (std::filesystem::is_directory(fuzzFolder() / "seeds" / files.reader))
            folders.push_back(fuzzFolder() / "seeds" / files.reader);
        for (const std::filesystem::path& folder : folders) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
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
    }
    EXPECT_GT(inputs, 100);  // the fixtures were found
}

TEST(FuzzHarness, CommittedFindingsReadCleanly)
{
    const std::filesystem::path root = fuzzFolder() / "regressions";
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
