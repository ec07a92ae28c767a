// A format added as one row of the format table, and nothing else, is classed, dispatched to its
// reader, displayed, offered renames and reported by tunewell-info's report functions.

#include "cli/fileReport.h"
#include "cli/reportOutput.h"
#include "display/renameProposals.h"
#include "foundation/platformCalls.h"
#include "metadata/cachedFileRead.h"
#include "metadata/formatTable.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

namespace {

constexpr int16_t kTestFileType = 90;
constexpr uint16_t kTestTagCode = 90;
constexpr uint32_t kTitleBytes = 5;

// Its files hold a title of five bytes; its tag claims to be of its own kind.
bool testGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    return amdReadThroughCache(path, request, record, [&](readCache* cache) {
        char title[kTitleBytes];
        if (rcReadFromCache(cache, 0, kTitleBytes, title) != noErr) return false;
        record->title = NMBStringFromUTF8(title, kTitleBytes);
        record->durationSeconds = 61;
        record->sampleRate = 48000;
        record->tagKind = kTestTagCode;
        return true;
    });
}

constexpr std::string_view kSuffixes[] = {"twtest"};
constexpr std::string_view kMimeTypes[] = {"audio/x-tunewell-test"};
constexpr amdTagKind kTagKinds[] = {{kTestTagCode, "Test tag", "test-tag"}};
constexpr amdFormat kTestFormat{
    kTestFileType, "test-format", "test", testGetFileInfo, {}, kSuffixes, kMimeTypes, kSuffixes, kTagKinds};

TEST(ExtraFormat, IsReadShownRenamedAndReportedThroughItsRowAlone)
{
    const ScopedExtraFormat extra(kTestFormat);
    const TempDir folder;
    const std::string path = folder.write("clip.TWTEST", std::string("Hello and more"));
    const NMBStringRef pathString = pathRef(path);

    ASSERT_EQ(amdAudioFileType(pathString), kTestFileType);
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathString, &record), 0);
    EXPECT_EQ(NMBStringCopyUTF8Text(record.title), "Hello");

    const std::vector<RenameProposal> renames = renameProposals(pathString, record, kTestFileType);
    ASSERT_FALSE(renames.empty());
    EXPECT_EQ(NMBStringCopyUTF8Text(renames.front().newName), "Hello.twtest");
    amdReleaseAudioMetaData(&record);

    LibraryEntry entry;
    entry.path = path;
    entry.foundInFolder = true;  // so it counts only as audio
    const std::optional<FileReport> report = reportFile(entry);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->read);
    EXPECT_EQ(NMBStringCopyUTF8Text(report->texts.tagVersion), "Test tag");
    EXPECT_EQ(NMBStringCopyUTF8Text(report->texts.duration), "1:01");
    const std::string block = textBlock(*report);
    EXPECT_NE(block.find("\nTitle: Hello\n"), std::string::npos) << block;
    EXPECT_NE(block.find("\nTag: Test tag\n"), std::string::npos) << block;
    EXPECT_NE(block.find("\nBitrate: 48.0 kHz\n"), std::string::npos) << block;
    const nlohmann::json json = nlohmann::json::parse(jsonLine(*report));
    EXPECT_EQ(json["type"], "test-format");
    EXPECT_EQ(json["tag_format"], "test-tag");
    EXPECT_EQ(json["title"], "Hello");
    EXPECT_EQ(json["size"], 14);
    EXPECT_EQ(json["tag_version"], 0);
    EXPECT_TRUE(json["mpeg"].is_null());
}

// What tunewell-info reports beyond the common fields follows from the row, never from the type.
TEST(ExtraFormat, ItsRowSaysWhatTheReportCarries)
{
    constexpr amdTagKind versioned[] = {{kTestTagCode, "Test tag", "test-tag", 7}};
    amdFormat row = kTestFormat;
    row.tagKinds = versioned;
    row.fillsMpegPart = true;
    const ScopedExtraFormat extra(row);
    const TempDir folder;
    LibraryEntry entry;
    entry.path = folder.write("clip.twtest", std::string("Hello"));
    entry.foundInFolder = true;
    const std::optional<FileReport> report = reportFile(entry);
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(report->read);
    const nlohmann::json json = nlohmann::json::parse(jsonLine(*report));
    EXPECT_EQ(json["tag_version"], 7);
    ASSERT_TRUE(json["mpeg"].is_object()) << json.dump();
    EXPECT_TRUE(json["mpeg"].contains("layer"));
}

thread_local int tAttributeReads = 0;

ssize_t countedGetxattr(const char*, const char*, void*, size_t)
{
    ++tAttributeReads;
    errno = ENODATA;
    return -1;
}

// A row whose names decide takes them from wherever it stands in the table: here after the
// MPEG-4 row, whose type code would otherwise claim the file first.
TEST(ExtraFormat, ANameThatDecidesNeedsNoFirstRow)
{
    const NMBStringRef name = NMBStringFromLiteral("clip.twtest");
    const HFSCodes mpeg4{fourCharCode("M4A "), 0};
    {
        const ScopedExtraFormat extra(kTestFormat);
        EXPECT_EQ(amdFileTypeForNameAndCodes(name, mpeg4), amdFileTypeAAC);
        EXPECT_EQ(amdFileTypeByDecidingName(name), amdFileTypeNone);
    }
    amdFormat row = kTestFormat;
    row.nameDecides = true;
    const ScopedExtraFormat extra(row);
    EXPECT_EQ(amdFileTypeForNameAndCodes(name, mpeg4), kTestFileType);
    EXPECT_EQ(amdFileTypeForNameAndCodes(NMBStringFromLiteral("song.mp3"), mpeg4), amdFileTypeMP3);

    PlatformCalls calls = realPlatformCalls();
    calls.getxattr = countedGetxattr;
    const ScopedPlatformCalls scope(&calls);
    tAttributeReads = 0;
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/music/clip.twtest")), kTestFileType);
    EXPECT_EQ(tAttributeReads, 0);
}

TEST(ExtraFormat, IsGoneWithItsScope)
{
    const TempDir folder;
    const std::string path = folder.write("clip.twtest", std::string("Hello"));
    {
        const ScopedExtraFormat extra(kTestFormat);
        EXPECT_EQ(amdAudioFileType(pathRef(path)), kTestFileType);
    }
    EXPECT_EQ(amdAudioFileType(pathRef(path)), amdFileTypeNone);
    EXPECT_EQ(amdTagKindOf(kTestTagCode), nullptr);
    LibraryEntry entry;
    entry.path = path;
    entry.foundInFolder = true;
    EXPECT_FALSE(reportFile(entry).has_value());
}

}  // namespace
