// The format table's rows keep the rules that its readers rely on, and the desktop files offer
// the window for exactly the MIME types of the table.

#include "metadata/formatTable.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

bool isLowerCaseSuffix(std::string_view suffix)
{
    return !suffix.empty() && suffix.size() <= 15 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+';  // Musepack's ".mp+"
    });
}

TEST(FormatTable, EveryRowCanBeReadClassedNamedAndRenamed)
{
    std::set<int16_t> types;
    std::set<std::string_view> jsonNames;
    for (const amdFormat& row : amdFormats()) {
        SCOPED_TRACE(row.jsonName);
        EXPECT_NE(row.fileType, amdFileTypeNone);
        EXPECT_TRUE(types.insert(row.fileType).second) << "a type code in two rows";
        EXPECT_TRUE(jsonNames.insert(row.jsonName).second) << "a name in two rows";
        EXPECT_NE(row.read, nullptr);
        EXPECT_FALSE(row.readerName.empty());
        // A row of a reader's second type needs neither: the reader tells that type by the content.
        if (row.suffixes.empty() && row.codes.empty()) {
            EXPECT_NE(&row, amdFormatOfReader(row.readerName)) << "nothing would ever be classed so";
        }
        for (const amdHFSCodeRule& rule : row.codes)
            EXPECT_FALSE(rule.type == 0 && rule.creator == 0) << "a rule that every file without codes meets";
        for (std::string_view suffix : row.suffixes) EXPECT_TRUE(isLowerCaseSuffix(suffix)) << suffix;
        ASSERT_FALSE(row.renameSuffixes.empty());
        for (std::string_view suffix : row.renameSuffixes) EXPECT_TRUE(isLowerCaseSuffix(suffix)) << suffix;
        EXPECT_EQ(amdFormatOfType(row.fileType), &row);
    }
    EXPECT_EQ(amdFormatOfType(amdFileTypeNone), nullptr);
}

TEST(FormatTable, TheRowsOfAReaderStandTogether)
{
    std::set<std::string_view> finished;
    std::string_view current;
    for (const amdFormat& row : amdFormats()) {
        if (row.readerName == current) continue;
        EXPECT_TRUE(finished.insert(current).second || current.empty());
        EXPECT_EQ(finished.count(row.readerName), 0u) << row.readerName << " is split by another reader";
        current = row.readerName;
    }
}

TEST(FormatTable, EveryTagCodeHasOneKind)
{
    std::set<uint16_t> codes;
    for (const amdFormat& row : amdFormats())
        for (const amdTagKind& kind : row.tagKinds) {
            EXPECT_NE(kind.code, amdTagNone);
            EXPECT_TRUE(codes.insert(kind.code).second) << kind.displayName;
            EXPECT_EQ(amdTagKindOf(kind.code), &kind);
        }
    for (uint16_t code :
        {amdTagID3v1, amdTagID3v22, amdTagID3v23, amdTagID3v24, amdTagMP4, amdTagRiffInfo, amdTagAiffText})
        EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_EQ(amdTagKindOf(amdTagNone), nullptr);
}

std::set<std::string> tableMimeTypes()
{
    std::set<std::string> types;
    for (const amdFormat& row : amdFormats())
        for (std::string_view type : row.mimeTypes) types.emplace(type);
    return types;
}

std::string fileText(const std::string& relativePath)
{
    std::ifstream in(std::string(TUNEWELL_SOURCE_DIR) + "/" + relativePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The values of every match's first group.
std::set<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

std::set<std::string> desktopEntryMimeTypes(const std::string& relativePath)
{
    std::set<std::string> types;
    for (const std::string& list : matches(fileText(relativePath), std::regex("(?:^|\n)MimeType=([^\n]*)"))) {
        std::stringstream items(list);
        for (std::string type; std::getline(items, type, ';');)
            if (!type.empty()) types.insert(type);
    }
    return types;
}

class DesktopFile : public ::testing::TestWithParam<const char*> { };

TEST_P(DesktopFile, OffersTheTableMimeTypes)
{
    const std::string path = GetParam();
    const std::set<std::string> listed = path.ends_with(".xml")
        ? matches(fileText(path), std::regex("<mediatype>([^<]*)</mediatype>"))
        : desktopEntryMimeTypes(path);
    EXPECT_EQ(listed, tableMimeTypes());
}

INSTANTIATE_TEST_SUITE_P(Resources, DesktopFile,
    ::testing::Values("resources/org.tunewell.Tunewell.desktop",
        "resources/file-manager/org.tunewell.Tunewell.servicemenu.desktop",
        "resources/org.tunewell.Tunewell.metainfo.xml"),
    caseIndexName<const char*>);

struct RenameSuffixCase {
    const char* name;
    int16_t fileType;
    const char* expected;
};

class RenameSuffix : public ::testing::TestWithParam<RenameSuffixCase> { };

TEST_P(RenameSuffix, KeepsTheFilesOwnAmongTheRows)
{
    const RenameSuffixCase& c = GetParam();
    EXPECT_EQ(amdRenameSuffix(NMBStringFromLiteral(c.name), c.fileType), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameSuffix,
    ::testing::Values(RenameSuffixCase{"song.mp3", amdFileTypeMP3, "mp3"},
        RenameSuffixCase{"SONG.MP3", amdFileTypeMP3, "mp3"}, RenameSuffixCase{"layer2.mp2", amdFileTypeMP3, "mp2"},
        RenameSuffixCase{"noname", amdFileTypeMP3, "mp3"}, RenameSuffixCase{"x.m4a", amdFileTypeAAC, "m4a"},
        RenameSuffixCase{"clip.aac", amdFileTypeAAC, "aac"}, RenameSuffixCase{"film.mp4", amdFileTypeAAC, "mp4"},
        RenameSuffixCase{"noname", amdFileTypeAAC, "m4a"}, RenameSuffixCase{"book.m4b", amdFileTypeProtectedAAC, "m4b"},
        RenameSuffixCase{"tone.M4R", amdFileTypeProtectedAAC, "m4r"},
        RenameSuffixCase{"bought.m4p", amdFileTypeProtectedAAC, "m4p"},
        RenameSuffixCase{"bought.m4a", amdFileTypeProtectedAAC, "m4a"},  // a creator code made it protected
        RenameSuffixCase{"noname", amdFileTypeProtectedAAC, "m4p"},
        RenameSuffixCase{"take.aif", amdFileTypeAIFF, "aiff"}, RenameSuffixCase{"take.aifc", amdFileTypeAIFF, "aifc"},
        RenameSuffixCase{"take.wav", amdFileTypeWAVE, "wav"}, RenameSuffixCase{"take.WAVE", amdFileTypeWAVE, "wave"},
        RenameSuffixCase{"take.flac", amdFileTypeFLAC, "flac"},
        RenameSuffixCase{"take.ogg", amdFileTypeOggVorbis, "ogg"},
        RenameSuffixCase{"take.OGA", amdFileTypeOggVorbis, "oga"},
        RenameSuffixCase{"take.opus", amdFileTypeOpus, "opus"}, RenameSuffixCase{"take.spx", amdFileTypeSpeex, "spx"},
        RenameSuffixCase{"take.ogg", amdFileTypeSpeex, "ogg"},
        // Opus or FLAC found behind an Ogg name keeps the name's suffix.
        RenameSuffixCase{"take.ogg", amdFileTypeOpus, "ogg"}, RenameSuffixCase{"take.ogg", amdFileTypeOggFLAC, "ogg"},
        RenameSuffixCase{"noname", amdFileTypeOggFLAC, "oga"}, RenameSuffixCase{"song.mp3", amdFileTypeNone, ""},
        RenameSuffixCase{"song.mp3", 99, ""}),
    caseIndexName<RenameSuffixCase>);

}  // namespace
