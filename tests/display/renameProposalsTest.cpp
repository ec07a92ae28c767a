#include "display/renameProposals.h"

#include "foundation/fileEngine.h"
#include "support/caseNames.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string utf8(const NMBStringRef& s) { return NMBStringCopyUTF8Text(s); }
NMBStringRef text(std::string_view s) { return NMBStringFromLiteral(s); }

TEST(CurrentSuffix, ByFileType)
{
    const std::pair<int16_t, const char*> cases[] = {{amdFileTypeNone, ""}, {amdFileTypeMP3, "mp3"},
        {amdFileTypeAAC, "m4a"}, {amdFileTypeProtectedAAC, "m4p"}, {amdFileTypeWAVE, "wav"}, {amdFileTypeAIFF, "aiff"},
        {amdFileTypeFLAC, "flac"}, {amdFileTypeOggVorbis, "ogg"}, {amdFileTypeOpus, "opus"},
        {amdFileTypeOggFLAC, "oga"}, {100, ""}, {-1, ""}};
    for (const auto& [type, suffix] : cases) EXPECT_EQ(currentSuffix(text("/music/noname"), type), suffix) << type;
}

struct SuffixCase {
    const char* name;
    const char* expected;
};

class CurrentSuffixOfName : public ::testing::TestWithParam<SuffixCase> { };

// Audiobooks, ringtones, AIFF-C and ADTS files keep what they are; a short AIFF name is made long.
TEST_P(CurrentSuffixOfName, KeepsTheFilesOwnAmongItsTypes)
{
    const SuffixCase& c = GetParam();
    const NMBStringRef path = text(std::string("/music/") + c.name);
    EXPECT_EQ(currentSuffix(path, amdFileTypeForNameAndCodes(text(c.name), HFSCodes{})), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, CurrentSuffixOfName,
    ::testing::Values(SuffixCase{"book.m4b", "m4b"}, SuffixCase{"tone.M4R", "m4r"}, SuffixCase{"song.m4p", "m4p"},
        SuffixCase{"song.m4a", "m4a"}, SuffixCase{"clip.aac", "aac"}, SuffixCase{"take.aif", "aiff"},
        SuffixCase{"take.AIFF", "aiff"}, SuffixCase{"song.MP3", "mp3"}, SuffixCase{"take.wav", "wav"},
        SuffixCase{"take.WAVE", "wave"}, SuffixCase{"take.aifc", "aifc"}, SuffixCase{"layer2.mp2", "mp2"},
        SuffixCase{"take.FLAC", "flac"}, SuffixCase{"take.oga", "oga"}, SuffixCase{"take.ogg", "ogg"},
        SuffixCase{"take.opus", "opus"}),
    caseIndexName<SuffixCase>);

struct TagsCase {
    std::string name;
    bool title;
    uint16_t track;
    bool artist;
    bool album;
    std::vector<std::string> expected;  // new names in menu order
};

class RenameItems : public ::testing::TestWithParam<TagsCase> { };

TEST_P(RenameItems, ByTheTagsPresent)
{
    const TagsCase& c = GetParam();
    audioRecord record;
    if (c.title) record.title = text("Song");
    record.track = c.track;
    if (c.artist) record.artist = text("Band");
    if (c.album) record.album = text("Album");
    std::vector<std::string> names;
    for (const RenameProposal& p : renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3)) {
        names.push_back(utf8(p.newName));
        EXPECT_EQ(utf8(p.menuTitle), "Rename to:   " + utf8(p.newName));
    }
    EXPECT_EQ(names, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Combinations, RenameItems,
    ::testing::Values(TagsCase{"Nothing", false, 0, false, false, {}},
        TagsCase{"AllButTitle", false, 7, true, true, {}}, TagsCase{"TrackOnly", false, 7, false, false, {}},
        TagsCase{"ArtistOnly", false, 0, true, false, {}}, TagsCase{"ArtistAlbum", false, 0, true, true, {}},
        TagsCase{"AlbumOnly", false, 0, false, true, {}}, TagsCase{"Title", true, 0, false, false, {"Song.mp3"}},
        TagsCase{"TitleTrack", true, 7, false, false, {"Song.mp3", "07 - Song.mp3"}},
        TagsCase{"TitleArtist", true, 0, true, false, {"Song.mp3", "Band - Song.mp3"}},
        TagsCase{"TitleAlbum", true, 0, false, true, {"Song.mp3"}},
        TagsCase{"TitleTrackAlbum", true, 7, false, true, {"Song.mp3", "07 - Song.mp3"}},
        TagsCase{"TitleTrackArtist", true, 7, true, false, {"Song.mp3", "07 - Song.mp3", "Band - Song.mp3"}},
        TagsCase{"TitleArtistAlbum", true, 0, true, true, {"Song.mp3", "Band - Song.mp3", "Band - Album - Song.mp3"}},
        TagsCase{"Everything", true, 7, true, true,
            {"Song.mp3", "07 - Song.mp3", "Band - Song.mp3", "Band - Album - Song.mp3"}}),
    caseName<TagsCase>);

TEST(RenameItems, KindsInMenuOrder)
{
    audioRecord record;
    record.title = text("Song");
    record.track = 1;
    record.artist = text("Band");
    record.album = text("Album");
    const std::vector<RenameProposal> proposals = renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 4u);
    EXPECT_EQ(proposals[0].kind, RenameKind::songTitle);
    EXPECT_EQ(proposals[1].kind, RenameKind::trackNumberSongTitle);
    EXPECT_EQ(proposals[2].kind, RenameKind::artistSong);
    EXPECT_EQ(proposals[3].kind, RenameKind::artistAlbumSong);
    EXPECT_EQ(utf8(proposals[3].menuTitle), "Rename to:   Band - Album - Song.mp3");
}

TEST(RenameItems, TrackNumbersBelowTenGetALeadingZero)
{
    const std::pair<uint16_t, const char*> cases[] = {{1, "01 - Song.mp3"}, {7, "07 - Song.mp3"}, {9, "09 - Song.mp3"},
        {10, "10 - Song.mp3"}, {99, "99 - Song.mp3"}, {100, "100 - Song.mp3"}, {65535, "65535 - Song.mp3"}};
    for (const auto& [track, expected] : cases) {
        audioRecord record;
        record.title = text("Song");
        record.track = track;
        const std::vector<RenameProposal> proposals = renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3);
        ASSERT_EQ(proposals.size(), 2u) << track;
        EXPECT_EQ(utf8(proposals[1].newName), expected);
        EXPECT_EQ(utf8(proposals[1].menuTitle), std::string("Rename to:   ") + expected);
    }
}

TEST(RenameItems, SuffixOfEachFileType)
{
    const std::pair<int16_t, std::vector<std::string>> cases[] = {{amdFileTypeMP3, {"Song.mp3", "Band - Song.mp3"}},
        {amdFileTypeAAC, {"Song.m4a", "Band - Song.m4a"}}, {amdFileTypeProtectedAAC, {"Song.m4p", "Band - Song.m4p"}},
        {amdFileTypeAIFF, {"Song.aiff", "Band - Song.aiff"}}, {amdFileTypeWAVE, {"Song.wav", "Band - Song.wav"}},
        // A name without the suffix would lose the file's type.
        {amdFileTypeNone, {}}};
    for (const auto& [type, expected] : cases) {
        audioRecord record;
        record.title = text("Song");
        record.artist = text("Band");
        std::vector<std::string> names;
        for (const RenameProposal& p : renameProposals(text("/music/track"), record, type))
            names.push_back(utf8(p.newName));
        EXPECT_EQ(names, expected) << type;
    }
}

TEST(RenameItems, TagTextsGoIntoTheNameUnchangedButForSlashes)
{
    audioRecord record;
    record.title = text("  Re: Caf\u00E9 / Noir \U0001F3B5 ");
    record.artist = text("AC/DC");
    record.album = text("");
    const std::vector<RenameProposal> proposals = renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_EQ(utf8(proposals[0].newName), "  Re: Caf\u00E9 \u2215 Noir \U0001F3B5 .mp3");
    EXPECT_EQ(utf8(proposals[1].newName), "AC\u2215DC -   Re: Caf\u00E9 \u2215 Noir \U0001F3B5 .mp3");
    EXPECT_EQ(utf8(proposals[2].newName), "AC\u2215DC -  -   Re: Caf\u00E9 \u2215 Noir \U0001F3B5 .mp3");
    EXPECT_EQ(utf8(proposals[1].menuTitle), "Rename to:   " + utf8(proposals[1].newName));
}

TEST(RenameItems, ANulOfATagBecomesASpaceAsEveryControlCharacter)
{
    audioRecord record;
    record.title = NMBStringRef::fromUnits(std::u16string_view(u"A\0B", 3));
    const std::vector<RenameProposal> proposals = renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(utf8(proposals[0].newName), "A B.mp3");
}

struct AwkwardTagsCase {
    const char* name;
    std::u16string title;
    std::u16string artist;
    std::vector<std::string> expected;  // new names in menu order, with track 3
};

class AwkwardTags : public ::testing::TestWithParam<AwkwardTagsCase> { };

// A name never holds a control character, never hides the file and is always the one it gets.
TEST_P(AwkwardTags, GiveNamesWithoutControlsOrALeadingDot)
{
    const AwkwardTagsCase& c = GetParam();
    audioRecord record;
    record.title = NMBStringRef::fromUnits(c.title);
    record.artist = NMBStringRef::fromUnits(c.artist);
    record.track = 3;
    std::vector<std::string> names;
    for (const RenameProposal& p : renameProposals(text("/music/track.flac"), record, amdFileTypeFLAC))
        names.push_back(utf8(p.newName));
    EXPECT_EQ(names, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Titles, AwkwardTags,
    ::testing::Values(AwkwardTagsCase{"line_break_tab_bel_and_esc", u"One\nTwo\tThree\aFour\x1b[31m", u"Band",
                          {"One Two Three Four [31m.flac", "03 - One Two Three Four [31m.flac",
                              "Band - One Two Three Four [31m.flac"}},
        AwkwardTagsCase{"a_run_with_its_spaces_is_one_space", u"A \r\n\r\n B", u"Band",
            {"A B.flac", "03 - A B.flac", "Band - A B.flac"}},
        AwkwardTagsCase{"controls_at_the_ends_are_dropped", u"\n\tSong \x7f", u"\x1b Band\n",
            {"Song.flac", "03 - Song.flac", "Band - Song.flac"}},
        AwkwardTagsCase{"c1_controls", u"A\u0085B\u009b", u"Band", {"A B.flac", "03 - A B.flac", "Band - A B.flac"}},
        AwkwardTagsCase{"only_controls_is_no_title", u"\n\t\a", u"Band", {}},
        AwkwardTagsCase{"dot_dot_would_hide_the_file", u"..", u"Band", {"03 - ...flac", "Band - ...flac"}},
        AwkwardTagsCase{"a_leading_dot_after_controls", u"\n.hidden", u".Band", {"03 - .hidden.flac"}},
        AwkwardTagsCase{"a_lone_high_surrogate", std::u16string(u"A") + char16_t(0xD800) + u"B", u"Band", {}},
        AwkwardTagsCase{"a_lone_low_surrogate_in_the_artist", u"Song", std::u16string(1, char16_t(0xDC00)),
            {"Song.flac", "03 - Song.flac"}},
        AwkwardTagsCase{"a_pair_is_kept", u"\U0001F3B5", u"Band",
            {"\U0001F3B5.flac", "03 - \U0001F3B5.flac", "Band - \U0001F3B5.flac"}}),
    caseName<AwkwardTagsCase>);

struct LongNameCase {
    std::string name;
    std::string title;  // UTF-8
    std::string fileName;
    std::string expectedStem;  // UTF-8, before the dot and suffix
};

class LongNames : public ::testing::TestWithParam<LongNameCase> { };

TEST_P(LongNames, LoseTheEndOfTheStemNeverTheSuffix)
{
    const LongNameCase& c = GetParam();
    audioRecord record;
    record.title = text(c.title);
    const NMBStringRef path = text("/music/" + c.fileName);
    const int16_t type = amdFileTypeForNameAndCodes(text(c.fileName), HFSCodes{});
    const std::vector<RenameProposal> proposals = renameProposals(path, record, type);
    ASSERT_EQ(proposals.size(), 1u);
    const std::string name = utf8(proposals[0].newName);
    const std::string suffix = "." + std::string(currentSuffix(path, type));
    EXPECT_LE(name.size(), kLongestFileName);
    EXPECT_EQ(name, c.expectedStem + suffix);
    EXPECT_EQ(utf8(proposals[0].menuTitle), "Rename to:   " + name);
}

std::string repeated(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Titles, LongNames,
    ::testing::Values(LongNameCase{"FitsExactly", repeated("a", 251), "x.mp3", repeated("a", 251)},
        LongNameCase{"OneByteOver", repeated("a", 252), "x.mp3", repeated("a", 251)},
        LongNameCase{"LongAscii", repeated("a", 400), "book.m4b", repeated("a", 251)},
        LongNameCase{"TwoByteCharacters", repeated("\u00E9", 200), "x.mp3", repeated("\u00E9", 125)},
        LongNameCase{"ThreeByteCharacters", "a" + repeated("\u266B", 100), "x.aiff", "a" + repeated("\u266B", 83)},
        LongNameCase{"SurrogatePairs", "ab" + repeated("\U0001F3B5", 100), "x.mp3", "ab" + repeated("\U0001F3B5", 62)},
        // The replacement takes three bytes where the slash took one.
        LongNameCase{"Slashes", repeated("/", 100), "x.mp3", repeated("\u2215", 83)},
        // A character as it is drawn goes whole or not at all: a part of it would show as another
        // emoji, a lone letter or an empty box.
        LongNameCase{"AJoinedEmojiWhole", repeated("a", 246) + "\U0001F469\u200D\U0001F469\u200D\U0001F467", "x.mp3",
            repeated("a", 246)},
        LongNameCase{"AFlagWhole", repeated("a", 245) + "\U0001F1E9\U0001F1EA", "x.mp3", repeated("a", 245)},
        LongNameCase{"TwoFlagsStayPairs", repeated("a", 236) + repeated("\U0001F1E9\U0001F1EA", 2), "x.mp3",
            repeated("a", 236) + "\U0001F1E9\U0001F1EA"},
        LongNameCase{"AnAccentWithItsLetter", repeated("a", 250) + "e\u0301", "x.mp3", repeated("a", 250)},
        LongNameCase{"ASkinToneWithItsHand", repeated("a", 244) + "\U0001F44D\U0001F3FD", "x.mp3", repeated("a", 244)},
        LongNameCase{
            "AnEmojiVariationWithItsSymbol", repeated("a", 247) + "\u2600\uFE0F", "x.mp3", repeated("a", 247)}),
    caseName<LongNameCase>);

TEST(RenameItems, EmptyTitleOffersNothing)
{
    // The first item would rename the file to ".mp3", hidden and nameless.
    audioRecord record;
    record.title = text("");
    record.track = 3;
    record.artist = text("Band");
    record.album = text("Album");
    EXPECT_TRUE(renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3).empty());
}

TEST(RenameItems, ProposedNameIsTheNameTheFileGets)
{
    TempDir dir;
    const std::string oldPath = dir.write("track.mp3", Bytes{1, 2, 3});
    audioRecord record;
    record.title = text("Caf\u00E9 Noir");
    record.track = 3;
    const std::vector<RenameProposal> proposals = renameProposals(text("/music/track.mp3"), record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 2u);
    FSRef ref;
    ASSERT_EQ(feMakeFSRefFromPath(pathRef(oldPath), &ref), noErr);
    FSRef renamed;
    ASSERT_EQ(feRenameFolder(ref, proposals[1].newName, &renamed), noErr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "03 - Caf\u00E9 Noir.mp3"));
    EXPECT_FALSE(std::filesystem::exists(oldPath));
}

// The names that tags used to spoil: a slash, a title longer than a file name, an audiobook.
TEST(RenameItems, AnAwkwardTitleStillRenamesTheFileToTheProposedName)
{
    TempDir dir;
    const std::string oldPath = dir.write("book.m4b", Bytes{1, 2, 3});
    audioRecord record;
    record.title = text("Part 1/2 " + repeated("\u00E9", 300));
    const std::vector<RenameProposal> proposals = renameProposals(pathRef(oldPath), record, amdFileTypeProtectedAAC);
    ASSERT_EQ(proposals.size(), 1u);
    const std::string newName = utf8(proposals[0].newName);
    ASSERT_TRUE(newName.ends_with(".m4b"));
    FSRef ref;
    ASSERT_EQ(feMakeFSRefFromPath(pathRef(oldPath), &ref), noErr);
    FSRef renamed;
    ASSERT_EQ(feRenameFolder(ref, proposals[0].newName, &renamed), noErr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / newName));
    EXPECT_FALSE(std::filesystem::exists(oldPath));
}

}  // namespace
