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
    const amdFormat* format;            // the reader's first row
    std::vector<std::string> suffixes;  // with the dot, of all its rows
};

// Each reader of the format table with the names of its files.
std::vector<ReaderFiles> readers()
{
    std::vector<ReaderFiles> readers;
    for (const amdFormat& row : amdFormats()) {
        if (readers.empty() || readers.back().format->readerName != row.readerName) readers.push_back({&row, {}});
        for (std::string_view suffix : row.suffixes) readers.back().suffixes.push_back("." + std::string(suffix));
    }
    return readers;
}

constexpr int kWindowChoices = 6;

std::filesystem::path fuzzFolder()
{
    return std::filesystem::path(fixturePath("")).parent_path().parent_path().parent_path() / "fuzz";
}

TEST(FuzzHarness, EveryFixtureReadsCleanlyUnderEveryWindow)
{
    int inputs = 0;
    for (const ReaderFiles& files : readers()) {
        const std::string reader(files.format->readerName);
        std::vector<std::filesystem::path> folders{fixturePath("")};
        if (std::filesystem::is_directory(fuzzFolder() / "seeds" / reader))
            folders.push_back(fuzzFolder() / "seeds" / reader);
        for (const std::filesystem::path& folder : folders) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string suffix = entry.path().extension().string();
                if (std::find(files.suffixes.begin(), files.suffixes.end(), suffix) == files.suffixes.end()) continue;
                const Bytes file = readWholeFile(entry.path().string());
                for (int window = 0; window < kWindowChoices; ++window) {
                    Bytes input{static_cast<uint8_t>(window)};
                    input.insert(input.end(), file.begin(), file.end());
                    readFuzzInput(*files.format, input.data(), input.size());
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
    for (const ReaderFiles& files : readers()) {
        const std::string reader(files.format->readerName);
        if (!std::filesystem::is_directory(root / reader)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / reader)) {
            const Bytes input = readWholeFile(entry.path().string());
            readFuzzInput(*files.format, input.data(), input.size());
            ++findings;
        }
    }
    if (findings == 0) GTEST_SKIP() << "no fuzz findings are committed";
}

// A reader without a dictionary has no fuzz target.
TEST(FuzzHarness, EveryReaderHasAFuzzTarget)
{
    for (const ReaderFiles& files : readers())
        EXPECT_TRUE(
            std::filesystem::exists(fuzzFolder() / "dictionaries" / (std::string(files.format->readerName) + ".dict")))
            << files.format->readerName;
}

}  // namespace
