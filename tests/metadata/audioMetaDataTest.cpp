#include "metadata/audioMetaData.h"
#include "foundation/platformCalls.h"
#include "support/tempFiles.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/xattr.h>

namespace {

struct TypeCase {
    const char* name;
    const char* type;     // four characters, or "" for none
    const char* creator;  // likewise
    int16_t expected;
};

uint32_t code(const char* text)
{
    if (*text == '\0') return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
        static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
        static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
        static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

class FileType : public ::testing::TestWithParam<TypeCase> { };

TEST_P(FileType, ByNameAndCodes)
{
    const TypeCase& c = GetParam();
    EXPECT_EQ(
        amdFileTypeForNameAndCodes(NMBStringFromLiteral(c.name), HFSCodes{code(c.type), code(c.creator)}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileType,
    ::testing::Values(TypeCase{"song.mp3", "", "", amdFileTypeMP3}, TypeCase{"SONG.Mp3", "", "", amdFileTypeMP3},
        TypeCase{"song.mp3", "M4A ", "", amdFileTypeMP3},  // the MPEG test runs first
        TypeCase{"noname", "MPG3", "", amdFileTypeMP3}, TypeCase{"noname", "MP3 ", "", amdFileTypeMP3},
        TypeCase{"noname", "MPEG", "xxxx", amdFileTypeMP3}, TypeCase{"noname", "MPG2", "SJAM", amdFileTypeMP3},
        TypeCase{"noname", "MPG2", "xxxx", amdFileTypeNone}, TypeCase{"noname", "PLAY", "mAmp", amdFileTypeMP3},
        TypeCase{"noname", "Mp3 ", "Audn", amdFileTypeMP3}, TypeCase{"noname", "Mp3 ", "TVOD", amdFileTypeMP3},
        TypeCase{"noname", "Mp3 ", "", amdFileTypeNone}, TypeCase{"book.m4b", "", "", amdFileTypeProtectedAAC},
        TypeCase{"tone.M4R", "", "", amdFileTypeProtectedAAC}, TypeCase{"song.m4p", "", "", amdFileTypeProtectedAAC},
        TypeCase{"clip.AAC", "", "", amdFileTypeAAC}, TypeCase{"x.m4a", "", "", amdFileTypeAAC},
        TypeCase{"noname", "M4A ", "", amdFileTypeAAC}, TypeCase{"noname", "", "M4P ", amdFileTypeProtectedAAC},
        TypeCase{"noname", "", "M4B ", amdFileTypeProtectedAAC},
        TypeCase{"x.mp3", "", "M4P ", amdFileTypeMP3},           // the name wins through the MPEG test
        TypeCase{"noname", "M4P ", "", amdFileTypeNone},         // a type code, not a creator code
        TypeCase{"noname.m4a", "M4A ", "M4P ", amdFileTypeAAC},  // the type decides before the creator
        TypeCase{"x.m4a", "", "M4P ", amdFileTypeProtectedAAC},  // both codes before either name
        TypeCase{"x.m4b", "M4A ", "", amdFileTypeAAC}, TypeCase{"x.wav", "AIFF", "", amdFileTypeAIFF},
        TypeCase{"x.aif", "WAVE", "", amdFileTypeAIFF},  // the AIFF test, names included, before the WAV test
        TypeCase{"take.aif", "", "", amdFileTypeAIFF}, TypeCase{"take.AIFF", "", "", amdFileTypeAIFF},
        TypeCase{"take.aifc", "", "", amdFileTypeAIFF}, TypeCase{"TAKE.AIFC", "", "", amdFileTypeAIFF},
        TypeCase{"take.aifc", "AIFC", "", amdFileTypeAIFF}, TypeCase{"layer2.mp2", "", "", amdFileTypeMP3},
        TypeCase{"LAYER2.MP2", "", "", amdFileTypeMP3}, TypeCase{"take.aifc.txt", "", "", amdFileTypeNone},
        TypeCase{"noname", "AIFF", "", amdFileTypeAIFF}, TypeCase{"take.wav", "", "", amdFileTypeWAVE},
        TypeCase{"take.WAVE", "", "", amdFileTypeWAVE}, TypeCase{"noname", "WAVE", "", amdFileTypeWAVE},
        TypeCase{"notes.txt", "", "", amdFileTypeNone}, TypeCase{"mp3", "", "", amdFileTypeNone},
        TypeCase{"song.mp3.txt", "", "", amdFileTypeNone}, TypeCase{"Caf\u00E9.m4a", "", "", amdFileTypeAAC}),
    caseIndexName<TypeCase>);

TEST(FileTypeOfPath, ReadsTheCodesFromTheFinderInfoAttribute)
{
    TempDir dir;
    const std::string path = dir.write("untitled", Bytes{1, 2, 3});
    EXPECT_EQ(amdAudioFileType(pathRef(path)), amdFileTypeNone);
    unsigned char finderInfo[32] = {'M', 'P', 'G', '3', 'h', 'o', 'o', 'k'};
    if (setxattr(path.c_str(), "user.com.apple.FinderInfo", finderInfo, sizeof finderInfo, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    const HFSCodes codes = amdReadHFSCodes(pathRef(path));
    EXPECT_EQ(codes.type, fourCharCode("MPG3"));
    EXPECT_EQ(codes.creator, fourCharCode("hook"));
    EXPECT_EQ(amdAudioFileType(pathRef(path)), amdFileTypeMP3);
}

thread_local int tAttributeReads = 0;

ssize_t countedGetxattr(const char*, const char*, void*, size_t)
{
    ++tAttributeReads;
    errno = ENODATA;
    return -1;
}

TEST(FileTypeOfPath, ANameThatDecidesAloneCostsNoAttributeRead)
{
    PlatformCalls calls = realPlatformCalls();
    calls.getxattr = countedGetxattr;
    const ScopedPlatformCalls scope(&calls);
    tAttributeReads = 0;
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/music/a.mp3")), amdFileTypeMP3);
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/music/b.MP2")), amdFileTypeMP3);
    EXPECT_EQ(tAttributeReads, 0);
    // Codes could make any other name MPEG audio: the attribute is read.
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/music/c.m4a")), amdFileTypeAAC);
    EXPECT_EQ(tAttributeReads, 1);
}

// The codes of a file whose name a row takes come from the open file, and they still decide:
// an m4a whose creator marks it protected, a .wav whose type code says AIFF. Where the name decides
// (MPEG audio), the codes are never asked for.
TEST(ReadOfANamedFile, TakesTheCodesFromTheOpenFile)
{
    TempDir dir;
    struct Case {
        const char* fixture;
        const char* name;
        const char* type;
        const char* creator;
        int16_t expected;
    };
    const Case cases[] = {{"moov-first.m4a", "book.m4a", "", "M4P ", amdFileTypeProtectedAAC},
        {"stereo-16bit.aiff", "take.wav", "AIFF", "", amdFileTypeAIFF},
        {"cbr-128k-44100-stereo.mp3", "song.mp3", "M4A ", "", amdFileTypeMP3}};
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, readWholeFile(fixturePath(c.fixture)));
        unsigned char finderInfo[32] = {};
        const uint32_t codes[2] = {code(c.type), code(c.creator)};
        for (int i = 0; i < 8; ++i) finderInfo[i] = static_cast<unsigned char>(codes[i / 4] >> (24 - 8 * (i % 4)));
        if (setxattr(path.c_str(), "user.com.apple.FinderInfo", finderInfo, sizeof finderInfo, 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        PlatformCalls calls = realPlatformCalls();
        calls.getxattr = countedGetxattr;
        const ScopedPlatformCalls scope(&calls);
        tAttributeReads = 0;
        int16_t type = amdFileTypeNone;
        audioRecord record;
        EXPECT_EQ(amdReadAudioFileNamed(pathRef(path), &type, &record), 0) << c.name;
        EXPECT_EQ(type, c.expected) << c.name;
        EXPECT_GT(record.sampleRate, 0u) << c.name;
        EXPECT_EQ(tAttributeReads, 0) << c.name << ": no attribute read by path";
        amdReleaseAudioMetaData(&record);
    }
}

TEST(ReadOfANamedFile, ThatCannotBeOpenedKeepsTheTypeOfItsName)
{
    int16_t type = amdFileTypeNone;
    audioRecord record;
    EXPECT_NE(amdReadAudioFileNamed(NMBStringFromLiteral("/nonexistent/folder/a.m4b"), &type, &record), 0);
    EXPECT_EQ(type, amdFileTypeProtectedAAC);
    EXPECT_NE(amdReadAudioFileNamed(NMBStringFromLiteral("/nonexistent/folder/a.txt"), &type, &record), 0);
    EXPECT_EQ(type, amdFileTypeNone);
}

TEST(FileTypeOfPath, AMissingFileIsClassedByItsName)
{
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/nonexistent/folder/a.mp3")), amdFileTypeMP3);
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/nonexistent/folder/a.flac")), amdFileTypeFLAC);
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/nonexistent/folder/a.wma")), amdFileTypeASF);
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/nonexistent/folder/a.txt")), amdFileTypeNone);
    const HFSCodes none = amdReadHFSCodes(NMBStringFromLiteral("/nonexistent/a.mp3"));
    EXPECT_EQ(none.type, 0u);
    EXPECT_EQ(none.creator, 0u);
}

TEST(FileTypeOfPath, AFolderNamedLikeAudioUsesItsName)
{
    EXPECT_EQ(amdAudioFileType(NMBStringFromLiteral("/music/Live.aiff/")), amdFileTypeAIFF);
}

TEST(ReleaseRecord, DropsStringsAndPictureAndKeepsNumbers)
{
    audioRecord record;
    record.title = NMBStringFromLiteral("Title");
    record.lyrics = NMBStringFromLiteral("");
    record.encoder = NMBStringFromLiteral("lame");
    record.cover.bytes = NewHandleClear(10);
    record.cover.format = fourCharCode("JPEG");
    record.durationSeconds = 62;
    amdReleaseAudioMetaData(&record);
    EXPECT_TRUE(record.title.isNull());
    EXPECT_TRUE(record.lyrics.isNull());
    EXPECT_TRUE(record.encoder.isNull());
    EXPECT_FALSE(record.cover.bytes.has_value());
    EXPECT_EQ(record.cover.format, fourCharCode("JPEG"));
    EXPECT_EQ(record.durationSeconds, 62u);
    amdReleaseAudioMetaData(&record);  // twice: nothing left to do
    EXPECT_TRUE(record.title.isNull());
    amdReleaseAudioMetaData(nullptr);
}

}  // namespace
