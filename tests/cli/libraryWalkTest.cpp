// The walk: the order of what it hands out, which links it follows, the stat it saves the report,
// folders it cannot read, folders deeper than a path can name, and paths read from a list.

#include "cli/libraryWalk.h"
#include "cli/fileReport.h"
#include "support/tempFiles.h"

#include "foundation/platformCalls.h"
#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

std::vector<std::string> pathsOf(const std::vector<LibraryEntry>& entries, const std::string& prefix)
{
    std::vector<std::string> paths;
    for (const LibraryEntry& entry : entries)
        paths.push_back(entry.path.rfind(prefix, 0) == 0 ? entry.path.substr(prefix.size()) : entry.path);
    return paths;
}

const WalkOptions kRecursive{.recursive = true};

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
        dir.write("lib/a-side.mp3", std::string("x"));  // '-' sorts before '/': before a/ and its files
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

TEST_F(Library, WalkHandsOutFilesInTheOrderOfTheirPathsAndFollowsLinksToFilesOnly)
{
    const auto entries = expandArguments({dir.path() + "/lib"}, kRecursive);
    const std::vector<std::string> expected = {"/lib/a-side.mp3", "/lib/a/cover.jpg", "/lib/a/one.WAV",
        "/lib/b/deeper/z.mp3", "/lib/b/two.m4a", "/lib/link-to-file.mp3", "/lib/notes.txt", "/lib/top.aiff"};
    EXPECT_EQ(pathsOf(entries, dir.path()), expected);
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    for (const LibraryEntry& entry : entries) {
        EXPECT_TRUE(entry.foundInFolder) << entry.path;
        EXPECT_TRUE(entry.problem.empty()) << entry.path;
    }
}

TEST_F(Library, TheStatOfALinksTargetServesTheReport)
{
    const auto entries = expandArguments({dir.path() + "/lib"}, kRecursive);
    for (const LibraryEntry& entry : entries) {
        const bool link = entry.path.ends_with("link-to-file.mp3");
        // Plain files are typed by name first; only audio ones are stat'ed, by the report.
        EXPECT_EQ(entry.status.has_value(), link) << entry.path;
        if (link) {
            EXPECT_TRUE(S_ISREG(entry.status->status.st_mode));
        }
    }
}

TEST_F(Library, FilesFoundInAFolderAreReportedOnlyWhenAudio)
{
    EXPECT_FALSE(reportFile({.path = dir.path() + "/lib/notes.txt", .foundInFolder = true}).has_value());
    const auto named = reportFile({.path = dir.path() + "/lib/notes.txt"});
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->error, "not a type Tunewell reads");
    const auto audio = reportFile({.path = dir.path() + "/lib/top.aiff", .foundInFolder = true});
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->fileType, amdFileTypeAIFF);
    EXPECT_EQ(audio->error, "no metadata found");
}

TEST_F(Library, ArgumentsKeepTheirOrderAndNamedFilesAreAlwaysReported)
{
    const auto entries = expandArguments(
        {dir.path() + "/lib/notes.txt", dir.path() + "/lib/b", dir.path() + "/missing.mp3"}, kRecursive);
    const std::vector<std::string> expected = {
        "/lib/notes.txt", "/lib/b/deeper/z.mp3", "/lib/b/two.m4a", "/missing.mp3"};
    EXPECT_EQ(pathsOf(entries, dir.path()), expected);
    EXPECT_FALSE(entries.front().foundInFolder);
    ASSERT_TRUE(entries.back().status.has_value());  // the stat that found no folder serves the report
    EXPECT_EQ(entries.back().status->error, ENOENT);
}

// What a report asks of the system by path, and the opens.
struct PathCalls {
    int stats = 0;
    int attributeReads = 0;      // by path
    int openAttributeReads = 0;  // of an open file
    int opens = 0;
};
thread_local PathCalls tPathCalls;

PlatformCalls countingPathCalls()
{
    PlatformCalls calls = realPlatformCalls();
    calls.stat = [](const char* path, struct stat* status) {
        ++tPathCalls.stats;
        return realPlatformCalls().stat(path, status);
    };
    calls.getxattr = [](const char* path, const char* name, void* value, size_t size) {
        ++tPathCalls.attributeReads;
        return realPlatformCalls().getxattr(path, name, value, size);
    };
    calls.fgetxattr = [](int fd, const char* name, void* value, size_t size) {
        ++tPathCalls.openAttributeReads;
        return realPlatformCalls().fgetxattr(fd, name, value, size);
    };
    calls.open = [](const char* path, int flags) {
        ++tPathCalls.opens;
        return realPlatformCalls().open(path, flags);
    };
    return calls;
}

// A file named on the command line or in a list is opened once and read: the open file gives its
// size and its codes, so its path is looked up once. MPEG audio, whose name decides, needs no codes.
TEST(NamedFile, IsReadWithoutAStatOrAnAttributeReadByPath)
{
    const PlatformCalls calls = countingPathCalls();
    const ScopedPlatformCalls scope(&calls);
    for (const char* name : {"flac-8000-mono-tagged.flac", "moov-first.m4a", "cbr-128k-44100-stereo.mp3"}) {
        tPathCalls = {};
        const auto report = reportFile({.path = fixturePath(name)});
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(report->read) << name << ": " << report->error;
        EXPECT_TRUE(report->size.has_value()) << name;
        EXPECT_EQ(tPathCalls.stats, 0) << name;
        EXPECT_EQ(tPathCalls.attributeReads, 0) << name;
        EXPECT_EQ(tPathCalls.opens, 1) << name;
        EXPECT_EQ(tPathCalls.openAttributeReads, std::string_view(name).ends_with(".mp3") ? 0 : 1) << name;
    }
}

// Named paths with audio names that are no readable audio file: the read that comes first fails,
// and the stat behind it says what they are.
TEST(NamedFile, ThatIsNoAudioFileIsStillSaidForWhatItIs)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/Album.flac");
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.mp3").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir.path() + "/gone.ogg").c_str(), (dir.path() + "/dangling.ogg").c_str()), 0);
    dir.write("junk.m4a", std::string(3000, 'x'));
    const std::pair<const char*, const char*> cases[] = {{"Album.flac", "is a folder (use -r to read the files in it)"},
        {"pipe.mp3", "not a regular file"}, {"dangling.ogg", "broken symbolic link"}, {"missing.wav", "missing"},
        {"junk.m4a", "no metadata found"}};
    for (const auto& [name, error] : cases) {
        const auto report = reportFile({.path = dir.path() + "/" + name});
        ASSERT_TRUE(report.has_value()) << name;
        EXPECT_FALSE(report->read) << name;
        EXPECT_EQ(report->error, error) << name;
    }
}

TEST_F(Library, WithoutRecursionAFolderIsReportedAsItIs)
{
    const auto entries = expandArguments({dir.path() + "/lib"}, WalkOptions{});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, dir.path() + "/lib");
    const auto report = reportFile(entries[0]);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->error, "is a folder (use -r to read the files in it)");
}

// Root reads every folder: a run as root walks as nobody for the while.
class AsNobodyIfRoot {
public:
    static constexpr uid_t kNobody = 65534;
    AsNobodyIfRoot() : root_(geteuid() == 0)
    {
        if (root_) {
            EXPECT_EQ(seteuid(kNobody), 0);
        }
    }
    ~AsNobodyIfRoot()
    {
        if (root_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsNobodyIfRoot(const AsNobodyIfRoot&) = delete;
    AsNobodyIfRoot& operator=(const AsNobodyIfRoot&) = delete;

private:
    bool root_;
};

TEST_F(Library, AnUnreadableFolderIsReportedInItsPlaceAndTheWalkGoesOn)
{
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir.path() + "/lib/a").c_str(), 0), 0);
    std::vector<LibraryEntry> entries;
    {
        const AsNobodyIfRoot nobody;
        entries = expandArguments({dir.path() + "/lib"}, kRecursive);
    }
    chmod((dir.path() + "/lib/a").c_str(), 0755);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1].path, dir.path() + "/lib/a");
    EXPECT_EQ(entries[1].problem, "not readable: Permission denied");
    EXPECT_EQ(entries[2].path, dir.path() + "/lib/b/deeper/z.mp3");
}

// Names of 200 bytes, nested until the path is longer than PATH_MAX allows.
class DeepFolders : public ::testing::Test {
protected:
    static constexpr size_t kLevels = PATH_MAX / 200 + 2;
    void SetUp() override
    {
        int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        for (size_t level = 0; level < kLevels; ++level) {
            ASSERT_EQ(mkdirat(folder, levelName.c_str(), 0755), 0);
            const int child = openat(folder, levelName.c_str(), O_RDONLY | O_DIRECTORY);
            close(folder);
            ASSERT_GE(child, 0);
            folder = child;
        }
        const Bytes song = readWholeFile(fixturePath("id3v24-utf8.mp3"));
        const int file = openat(folder, "deep.mp3", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, song.data(), song.size()), static_cast<ssize_t>(song.size()));
        close(file);
        close(folder);
    }
    // Removed level by level, since no path names the bottom.
    void TearDown() override { removeBelow(AT_FDCWD, dir.path().c_str()); }
    static void removeBelow(int parent, const char* name)
    {
        const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY);
        if (folder < 0) return;
        unlinkat(folder, "deep.mp3", 0);
        removeBelow(folder, std::string(200, 'd').c_str());
        unlinkat(folder, std::string(200, 'd').c_str(), AT_REMOVEDIR);
        close(folder);
    }
    TempDir dir;
    const std::string levelName = std::string(200, 'd');
};

TEST_F(DeepFolders, AreWalkedThroughDescriptorsAndTheirFilesRead)
{
    const auto entries = expandArguments({dir.path()}, kRecursive);
    ASSERT_EQ(entries.size(), 1u);
    const LibraryEntry& entry = entries[0];
    EXPECT_TRUE(entry.problem.empty()) << entry.problem;
    EXPECT_GT(entry.path.size(), static_cast<size_t>(PATH_MAX));
    EXPECT_TRUE(entry.path.ends_with("/deep.mp3"));
    EXPECT_FALSE(entry.accessPath.empty());
    const auto report = reportFile(entry);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->read) << report->error;
    EXPECT_EQ(report->path, entry.path);
    EXPECT_EQ(NMBStringCopyUTF8Text(report->texts.fileName), "deep.mp3");
    EXPECT_EQ(NMBStringCopyUTF8Text(report->record.title), "Caf\u00e9 Noir");
}

struct ListCase {
    const char* name;
    std::string list;
    bool nullSeparated;
    std::vector<std::string> expected;
};

class PathList : public ::testing::TestWithParam<ListCase> { };

TEST_P(PathList, PathsReadForADashTakeItsPlace)
{
    const ListCase& c = GetParam();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> list(
        fmemopen(const_cast<char*>(c.list.data()), c.list.size(), "r"), &std::fclose);
    ASSERT_NE(list, nullptr);
    const auto entries =
        expandArguments({"first.mp3", "-", "last.mp3"}, WalkOptions{.nullSeparated = c.nullSeparated}, list.get());
    std::vector<std::string> expected = {"first.mp3"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.push_back("last.mp3");
    std::vector<std::string> found;
    for (const LibraryEntry& entry : entries)
        found.push_back(entry.problem.empty() ? entry.path : entry.path + ": " + entry.problem);
    EXPECT_EQ(found, expected);
}

const std::string kLongestPath(PATH_MAX, 'p');
const std::string kTooLong = "line 2: longer than 4096 bytes, the longest path there is";

INSTANTIATE_TEST_SUITE_P(Lists, PathList,
    ::testing::Values(ListCase{"lines", "a.mp3\nb c.mp3\n", false, {"a.mp3", "b c.mp3"}},
        ListCase{"no_final_break_and_blank_lines", "a.mp3\n\n\nb.mp3", false, {"a.mp3", "b.mp3"}},
        ListCase{"nul_separated_keeps_line_breaks", std::string("a\nb.mp3\0c.mp3\0", 14), true, {"a\nb.mp3", "c.mp3"}},
        ListCase{"empty", "", false, {}},
        ListCase{"the_longest_path_is_taken", "a.mp3\n" + kLongestPath + "\n", false, {"a.mp3", kLongestPath}},
        ListCase{"a_longer_line_is_refused_and_the_next_read", "a.mp3\n" + kLongestPath + "q\nb.mp3\n", false,
            {"a.mp3", "-: " + kTooLong, "b.mp3"}},
        ListCase{"a_huge_last_line_without_a_break", "a.mp3\n" + std::string(1 << 20, 'p'), false,
            {"a.mp3", "-: " + kTooLong}},
        ListCase{"nul_separated_entries_are_counted",
            std::string("a.mp3\0", 6) + kLongestPath + "q" + std::string("\0b.mp3\0", 8), true,
            {"a.mp3", "-: entry 2: longer than 4096 bytes, the longest path there is", "b.mp3"}}),
    caseName<ListCase>);

}  // namespace
