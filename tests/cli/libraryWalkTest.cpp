#include "cli/libraryWalk.h"
#include "cli/fileReport.h"
#include "cli/orderedParallel.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

std::vector<std::string> pathsOf(const std::vector<LibraryEntry>& entries, const std::string& prefix)
{
    std::vector<std::string> paths;
    for (const LibraryEntry& entry : entries)
        paths.push_back(entry.path.rfind(prefix, 0) == 0 ? entry.path.substr(prefix.size()) : entry.path);
    return paths;
}

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() + "/lib/b/deeper");
        std::filesystem::create_directories(dir.path() + "/lib/a");
        std::filesystem::create_directories(dir.path() + "/elsewhere");
        dir.write("lib/b/deeper/z.mp3", std::string("x"));
        dir.write("lib/b/two.m4a", std::string("x"));
        dir.write("lib/a/one.WAV", std::string("x"));
        dir.write("lib/a/cover.jpg", std::string("x"));
        dir.write("lib/top.aiff", std::string("x"));
        dir.write("lib/notes.txt", std::string("x"));
        dir.write("elsewhere/linked.mp3", std::string("x"));
        dir.write("elsewhere/hidden.mp3", std::string("x"));
        ASSERT_EQ(
            symlink((dir.path() + "/elsewhere/linked.mp3").c_str(), (dir.path() + "/lib/link-to-file.mp3").c_str()), 0);
        ASSERT_EQ(symlink((dir.path() + "/elsewhere").c_str(), (dir.path() + "/lib/link-to-folder").c_str()), 0);
        ASSERT_EQ(symlink((dir.path() + "/gone.mp3").c_str(), (dir.path() + "/lib/dangling.mp3").c_str()), 0);
    }
    TempDir dir;
};

TEST_F(Library, WalkFindsFilesSortedByPathAndFollowsLinksToFilesOnly)
{
    std::vector<WalkProblem> problems;
    const auto entries = expandArguments({dir.path() + "/lib"}, true, &problems);
    EXPECT_TRUE(problems.empty());
    const std::vector<std::string> expected = {"/lib/a/cover.jpg", "/lib/a/one.WAV", "/lib/b/deeper/z.mp3",
        "/lib/b/two.m4a", "/lib/link-to-file.mp3", "/lib/notes.txt", "/lib/top.aiff"};
    EXPECT_EQ(pathsOf(entries, dir.path()), expected);
    for (const LibraryEntry& entry : entries) EXPECT_TRUE(entry.foundInFolder) << entry.path;
}

TEST_F(Library, FilesFoundInAFolderAreReportedOnlyWhenAudio)
{
    EXPECT_FALSE(reportFile({dir.path() + "/lib/notes.txt", true}).has_value());
    const auto named = reportFile({dir.path() + "/lib/notes.txt", false});
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->error, "not a type Tunewell reads");
    const auto audio = reportFile({dir.path() + "/lib/top.aiff", true});
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->fileType, amdFileTypeAIFF);
    EXPECT_EQ(audio->error, "no metadata found");
}

TEST_F(Library, ArgumentsKeepTheirOrderAndNamedFilesAreAlwaysReported)
{
    std::vector<WalkProblem> problems;
    const auto entries = expandArguments(
        {dir.path() + "/lib/notes.txt", dir.path() + "/lib/b", dir.path() + "/missing.mp3"}, true, &problems);
    const std::vector<std::string> expected = {
        "/lib/notes.txt", "/lib/b/deeper/z.mp3", "/lib/b/two.m4a", "/missing.mp3"};
    EXPECT_EQ(pathsOf(entries, dir.path()), expected);
    EXPECT_FALSE(entries.front().foundInFolder);
}

TEST_F(Library, WithoutRecursionAFolderIsReportedAsItIs)
{
    std::vector<WalkProblem> problems;
    const auto entries = expandArguments({dir.path() + "/lib"}, false, &problems);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, dir.path() + "/lib");
}

TEST_F(Library, AnUnreadableFolderIsAProblemAndTheWalkGoesOn)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    ASSERT_EQ(chmod((dir.path() + "/lib/a").c_str(), 0), 0);
    std::vector<WalkProblem> problems;
    const auto entries = expandArguments({dir.path() + "/lib"}, true, &problems);
    chmod((dir.path() + "/lib/a").c_str(), 0755);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, dir.path() + "/lib/a");
    EXPECT_EQ(entries.size(), 5u);
}

TEST(OrderedParallel, DeliversEveryResultInIndexOrderWhateverTheThreads)
{
    for (const unsigned threads : {1u, 2u, 7u}) {
        std::vector<size_t> delivered;
        runInOrder<size_t>(
            500, threads,
            [](size_t i) {
                // Uneven work, so that later indexes often finish first.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 200));
                return i * 3;
            },
            [&](size_t&& value) { delivered.push_back(value); });
        ASSERT_EQ(delivered.size(), 500u) << threads;
        for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], i * 3) << threads;
    }
}

TEST(OrderedParallel, NothingToDo)
{
    int calls = 0;
    runInOrder<int>(
        0, 4, [&](size_t) { return ++calls; }, [&](int&&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
