/*
 * Tests file access by fork reference, renaming inside a folder, and the path and size queries,
 * using real files in temporary folders. The read tests share a fixture that opens a file of 100
 * known bytes and closes it afterwards. Faults that a real disk rarely shows, such as short,
 * interrupted or failing reads, are produced by a FaultyPlatform object or by a replaced table of
 * platform calls, set up before the call under test.
 */
#include "foundation/fileEngine.h"
#include "support/caseNames.h"
#include "support/faultInjection.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// Byte i holds the value i, so a byte that was read tells which position it came from. The values
// repeat after 255, which the 100-byte file does not reach.
Bytes counting(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

class OpenFork : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.write("hundred.bin", counting(100));
        fork = feOpenExistingDataFile(pathRef(path), 0);
        ASSERT_GT(fork, 0);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the fork may not be
        // open here.
        if (fork > 0) {
            EXPECT_EQ(feCloseFork(fork), noErr);
        }
    }
    TempDir dir;
    std::string path;
    FSIORefNum fork = 0;
};

TEST_F(OpenFork, ReadsAtAbsolutePositions)
{
    uint64_t size = 0;
    ASSERT_EQ(feGetEOF(fork, &size), noErr);
    EXPECT_EQ(size, 100u);
    uint8_t bytes[4] = {};
    // 96 + 4 is exactly the file size: a read that ends at the last byte is complete and not an
    // end-of-file error.
    ASSERT_EQ(feReadFromFile(fork, 96, 4, bytes), noErr);
    EXPECT_EQ(bytes[0], 96);
    EXPECT_EQ(bytes[3], 99);
    ASSERT_EQ(feReadFromFile(fork, 10, 1, bytes), noErr);
    EXPECT_EQ(bytes[0], 10);
}

TEST_F(OpenFork, ReadPastTheEndIsEndOfFile)
{
    uint8_t bytes[10] = {};
    EXPECT_EQ(feReadFromFile(fork, 96, 10, bytes), eofErr);
    EXPECT_EQ(bytes[3], 99);  // the bytes up to the end are delivered
    EXPECT_EQ(feReadFromFile(fork, 100, 1, bytes), eofErr);
    EXPECT_EQ(feReadFromFile(fork, 1000, 1, bytes), eofErr);
    // The largest position does not fit a signed file offset, yet it must give the same result as
    // any other position past the end.
    EXPECT_EQ(feReadFromFile(fork, UINT64_MAX, 1, bytes), eofErr);
}

TEST_F(OpenFork, AShortReadIsFollowedByTheRest)
{
    // As Linux does past 0x7ffff000 bytes, and pipes and network file systems do at any count.
    FaultyPlatform platform;
    // The first read delivers only 3 of the 10 bytes. The second has to go on at file position 23
    // and at buffer index 3, so bytes[2] and bytes[3] check both sides of the seam.
    platform.shortenRead(1, 3);
    uint8_t bytes[10] = {};
    EXPECT_EQ(feReadFromFile(fork, 20, 10, bytes), noErr);
    EXPECT_EQ(platform.reads(), 2);
    EXPECT_EQ(bytes[2], 22);
    EXPECT_EQ(bytes[3], 23);
    EXPECT_EQ(bytes[9], 29);
}

TEST_F(OpenFork, AShortReadThatReachesTheEndIsEndOfFile)
{
    FaultyPlatform platform;
    // Six bytes remain from position 94. The first read gives 2 of them, the rest must still be
    // fetched before the end is reported, and so bytes[5] holds 99.
    platform.shortenRead(1, 2);
    uint8_t bytes[10] = {};
    EXPECT_EQ(feReadFromFile(fork, 94, 10, bytes), eofErr);
    EXPECT_EQ(bytes[5], 99);
}

TEST_F(OpenFork, AReadThatDeliversNothingBeforeTheEndIsShort)
{
    FaultyPlatform platform;
    // Nothing arrives although 100 bytes are there. That is reported as a short read, distinct
    // from end of file, and must not lead to endless retries.
    platform.shortenRead(1, 0);
    uint8_t bytes[10] = {};
    EXPECT_EQ(feReadFromFile(fork, 0, 10, bytes), feShortReadErr);
}

TEST_F(OpenFork, InterruptedReadIsRetried)
{
    FaultyPlatform platform;
    platform.interruptRead(1);
    uint8_t bytes[4] = {};
    EXPECT_EQ(feReadFromFile(fork, 4, 4, bytes), noErr);
    EXPECT_EQ(bytes[0], 4);
    // The interrupted attempt counts too: one that failed and one that delivered.
    EXPECT_EQ(platform.reads(), 2);
}

TEST_F(OpenFork, FailedReadPassesTheErrorUp)
{
    FaultyPlatform platform;
    platform.failRead(1, EIO);
    uint8_t bytes[4] = {};
    EXPECT_EQ(feReadFromFile(fork, 0, 4, bytes), ioErr);
}

TEST(ForkReferences, ArePositiveAndZeroMeansNotOpened)
{
    TempDir dir;
    EXPECT_EQ(feOpenExistingDataFile(pathRef(dir.path() + "/missing.mp3"), 0), 0);
    EXPECT_EQ(feOpenExistingDataFile(NMBStringRef(), 0), 0);
    EXPECT_EQ(feOpenExistingDataFile(NMBStringFromLiteral(""), 0), 0);
    uint64_t size = 0;
    // Since 0 stands for "not opened", calls that are given it must fail and not act on some
    // descriptor.
    EXPECT_NE(feGetEOF(0, &size), noErr);
    EXPECT_NE(feCloseFork(0), noErr);
}

TEST(ForkReferences, OpenIsReadOnlyEvenWhenWriteIsAsked)
{
    TempDir dir;
    const std::string path = dir.write("a.bin", counting(8));
    const FSIORefNum fork = feOpenExistingDataFile(pathRef(path), 1);
    ASSERT_GT(fork, 0);
    // A reference is the descriptor plus one, which keeps 0 free even for descriptor 0. Writing to
    // the descriptor directly shows how it was opened: EBADF means it is not open for writing.
    EXPECT_EQ(::write(fork - 1, "x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    feCloseFork(fork);
}

TEST(ForkReferences, AFifoDoesNotBlockTheOpen)
{
    TempDir dir;
    const std::string path = dir.path() + "/pipe.mp3";
    // The pipe has no writer, so a plain blocking open for reading would wait forever and hang the
    // test. The open has to return, and the read after it has to fail instead of waiting.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const FSIORefNum fork = feOpenExistingDataFile(pathRef(path), 0);
    ASSERT_GT(fork, 0);
    uint8_t byte = 0;
    EXPECT_NE(feReadFromFile(fork, 0, 1, &byte), noErr);
    feCloseFork(fork);
}

TEST(FileSystemReferences, NameExistingItemsOnly)
{
    TempDir dir;
    FSRef ref;
    EXPECT_EQ(feMakeFSRefFromPath(pathRef(dir.write("x.mp3", counting(1))), &ref), noErr);
    EXPECT_EQ(feMakeFSRefFromPath(pathRef(dir.path()), &ref), noErr);
    EXPECT_EQ(feMakeFSRefFromPath(pathRef(dir.path() + "/nothing"), &ref), fnfErr);
    EXPECT_NE(feMakeFSRefFromPath(NMBStringRef(), &ref), noErr);
}

class Rename : public ::testing::Test {
protected:
    // Makes a fresh reference from `original` on each call, so a test that renames twice must
    // first point `original` at the new path. A caller that does not need the resulting reference
    // may leave out `renamed`.
    OSErr renameTo(const NMBStringRef& name, FSRef* renamed = nullptr)
    {
        FSRef item;
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(feMakeFSRefFromPath(pathRef(original), &item), noErr);
        FSRef unused;
        return feRenameFolder(item, name, renamed != nullptr ? renamed : &unused);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + "/" + name); }

    TempDir dir;
    // Must stay declared after dir: members are initialized in declaration order, and this
    // initializer writes into that folder.
    std::string original = dir.write("old.mp3", std::string("audio"));
};

TEST_F(Rename, GivesTheItemItsNewNameInItsFolder)
{
    FSRef renamed;
    EXPECT_EQ(renameTo(NMBStringFromLiteral("07 - Caf\u00E9.mp3"), &renamed), noErr);
    EXPECT_FALSE(exists("old.mp3"));
    EXPECT_TRUE(exists("07 - Caf\u00E9.mp3"));
    EXPECT_EQ(renamed.path, dir.path() + "/07 - Caf\u00E9.mp3");
}

TEST_F(Rename, NeverReplacesAnExistingFile)
{
    dir.write("taken.mp3", std::string("other"));
    EXPECT_EQ(renameTo(NMBStringFromLiteral("taken.mp3")), dupFNErr);
    // The error code alone would not show that the other file kept its contents.
    EXPECT_EQ(readWholeFile(dir.path() + "/taken.mp3"), Bytes({'o', 't', 'h', 'e', 'r'}));
    EXPECT_TRUE(exists("old.mp3"));
}

TEST_F(Rename, RefusesNamesThatAreNotLeafNames)
{
    // The last name has a zero character inside. Passed on as a C string it would end early and
    // rename the file to "a", so it has to be refused as well.
    const NMBStringRef refused[] = {NMBStringRef(), NMBStringFromLiteral(""), NMBStringFromLiteral("."),
        NMBStringFromLiteral(".."), NMBStringFromLiteral("Up/Down.mp3"), NMBStringFromLiteral("../escape.mp3"),
        NMBStringFromCString("a\0b", 3)};
    for (const NMBStringRef& name : refused) EXPECT_EQ(renameTo(name), bdNamErr) << NMBStringCopyUTF8Text(name);
    EXPECT_TRUE(exists("old.mp3"));
    // The folder still holds a single entry, so no refused name left anything behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Rename, CutsALongNameAtWholeCharactersWithin255Bytes)
{
    // 200 ASCII letters and then two-byte characters: 255 bytes would split the 28th of them.
    std::string name(200, 'a');
    for (int i = 0; i < 50; ++i) name += "\u00E9";
    FSRef renamed;
    ASSERT_EQ(renameTo(NMBStringFromLiteral(name), &renamed), noErr);
    const std::string leaf = std::filesystem::path(renamed.path).filename().string();
    // 200 + 27 x 2 = 254. The next character would take bytes 255 and 256, so the name ends one
    // byte below the limit.
    EXPECT_EQ(leaf.size(), 254u);
    EXPECT_EQ(leaf, name.substr(0, 254));
    EXPECT_TRUE(exists(leaf));
}

TEST_F(Rename, FallsBackToLinkWhereTheFileSystemCannotRefuseToReplace)
{
    PlatformCalls calls = realPlatformCalls();
    // Answers like a file system that does not support the flag for refusing to replace. The
    // lambda captures nothing, as it must to convert to a plain function pointer.
    calls.renameat2 = [](int, const char*, int, const char*, unsigned) {
        errno = EINVAL;
        return -1;
    };
    // The table is declared before this object and is therefore destroyed after it, so the address
    // stays valid for the whole scope.
    const ScopedPlatformCalls scope(&calls);
    EXPECT_EQ(renameTo(NMBStringFromLiteral("new.mp3")), noErr);
    EXPECT_TRUE(exists("new.mp3"));
    EXPECT_FALSE(exists("old.mp3"));

    dir.write("taken.mp3", std::string("other"));
    // The first rename moved the file, so the second has to start from its new path. The fallback
    // must refuse a taken name just as the direct call does.
    original = dir.path() + "/new.mp3";
    EXPECT_EQ(renameTo(NMBStringFromLiteral("taken.mp3")), dupFNErr);
    EXPECT_TRUE(exists("new.mp3"));
    EXPECT_EQ(readWholeFile(dir.path() + "/taken.mp3").size(), 5u);
}

TEST_F(Rename, AMissingItemIsNotRenamed)
{
    // Filled in directly, because feMakeFSRefFromPath gives no reference to a missing item. This
    // stands for an item that vanished after its reference was made.
    FSRef gone{dir.path() + "/gone.mp3"};
    FSRef unused;
    EXPECT_EQ(feRenameFolder(gone, NMBStringFromLiteral("new.mp3"), &unused), fnfErr);
    EXPECT_FALSE(exists("new.mp3"));
}

TEST(LastPathComponent, IgnoresATrailingSlash)
{
    // Repeated slashes are skipped at both ends, but a path of slashes alone keeps one as its
    // name. An empty path gives an empty name, a null path a null one.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"/music/a.mp3", u"a.mp3"},
        {"/music/album/", u"album"},
        {"a.mp3", u"a.mp3"},
        {"/", u"/"},
        {"//x//", u"x"},
        {"", u""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(utCopyLastPathComponent(NMBStringFromLiteral(path)).view(), expected) << path;
    EXPECT_TRUE(utCopyLastPathComponent(NMBStringRef()).isNull());
}

}  // namespace

namespace {

// Where a case's path leads, made in a fresh folder.
struct RegularSizeCase {
    std::string name;
    // A function and not a path, because the cases are listed before the test has created its
    // folder.
    std::function<std::string(const TempDir&)> make;
    // No value means that the item is not a regular file or is not there; 0 is the true size of an
    // empty file.
    std::optional<uint64_t> expected;
};

class RegularFileSize : public ::testing::TestWithParam<RegularSizeCase> { };

TEST_P(RegularFileSize, IsGivenForRegularFilesOnlyFollowingLinks)
{
    const TempDir dir;
    const std::string path = GetParam().make(dir);
    // The size can be asked for by path or from a stat result already at hand, and both ways must
    // agree.
    EXPECT_EQ(feRegularFileSize(NMBStringFromFileSystemPath(path)), GetParam().expected);
    EXPECT_EQ(feRegularFileSize(feStatItem(path)), GetParam().expected);
}

// The target need not exist, which is how the dangling link is made. A relative target would be
// resolved from the link's folder, so the cases pass full paths.
std::string linkTo(const TempDir& dir, const std::string& target)
{
    const std::string link = dir.path() + "/link";
    EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
    return link;
}

INSTANTIATE_TEST_SUITE_P(Items, RegularFileSize,
    ::testing::Values(RegularSizeCase{"ARegularFile",
                          [](const TempDir& d) { return d.write("a.mp3", std::string(1234, 'x')); }, 1234},
        RegularSizeCase{"AnEmptyFile", [](const TempDir& d) { return d.write("a.mp3", std::string()); }, 0},
        RegularSizeCase{"AFolder", [](const TempDir& d) { return d.path(); }, std::nullopt},
        RegularSizeCase{"AFolderWithASlash", [](const TempDir& d) { return d.path() + "/"; }, std::nullopt},
        RegularSizeCase{"NoItem", [](const TempDir& d) { return d.path() + "/missing.mp3"; }, std::nullopt},
        RegularSizeCase{
            "ALinkToAFile", [](const TempDir& d) { return linkTo(d, d.write("a.mp3", std::string(77, 'x'))); }, 77},
        RegularSizeCase{"ADanglingLink", [](const TempDir& d) { return linkTo(d, d.path() + "/gone"); }, std::nullopt},
        RegularSizeCase{"ADevice", [](const TempDir&) { return std::string("/dev/null"); }, std::nullopt}),
    caseName<RegularSizeCase>);

}  // namespace
