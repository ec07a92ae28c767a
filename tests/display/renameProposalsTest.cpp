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
    for (const auto& [type, suffix] : cases) EXPECT_EQ(currentSuffix(type), suffix) << type;
}

TEST(CurrentSuffix, FollowsTheTypeNotTheName)
{
    // Audiobooks and ringtones are classed as protected MPEG-4, short AIFF names as AIFF.
    const std::pair<const char*, const char*> cases[] = {{"book.m4b", "m4p"}, {"tone.M4R", "m4p"}, {"song.m4p", "m4p"},
        {"song.m4a", "m4a"}, {"clip.aac", "m4a"}, {"take.aif", "aiff"}, {"take.AIFF", "aiff"}, {"song.MP3", "mp3"},
        {"take.wav", "wav"}, {"take.WAVE", "wav"}, {"take.aifc", "aiff"}, {"layer2.mp2", "mp3"}, {"take.FLAC", "flac"},
        {"take.oga", "ogg"}, {"take.ogg", "ogg"}, {"take.opus", "opus"}};
    for (const auto& [name, suffix] : cases)
        EXPECT_EQ(currentSuffix(amdFileTypeForNameAndCodes(text(name), HFSCodes{})), suffix) << name;
}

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
    audioTags record;
    if (c.title) record.mp3SongTitleString = text("Song");
    record.mp3TheTrack = c.track;
    if (c.artist) record.mp3ArtistString = text("Band");
    if (c.album) record.mp3AlbumString = text("Album");
    std::vector<std::string> names;
    for (const RenameProposal& p : renameProposals(record, amdFileTypeMP3)) {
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
    audioTags record;
    record.mp3SongTitleString = text("Song");
    record.mp3TheTrack = 1;
    record.mp3ArtistString = text("Band");
    record.mp3AlbumString = text("Album");
    const std::vector<RenameProposal> proposals = renameProposals(record, amdFileTypeMP3);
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
        audioTags record;
        record.mp3SongTitleString = text("Song");
        record.mp3TheTrack = track;
        const std::vector<RenameProposal> proposals = renameProposals(record, amdFileTypeMP3);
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
        audioTags record;
        record.mp3SongTitleString = text("Song");
        record.mp3ArtistString = text("Band");
        std::vector<std::string> names;
        for (const RenameProposal& p : renameProposals(record, type)) names.push_back(utf8(p.newName));
        EXPECT_EQ(names, expected) << type;
    }
}

TEST(RenameItems, TagTextsGoIntoTheNameUnchanged)
{
    audioTags record;
    record.mp3SongTitleString = text("  Re: Caf\u00E9 / Noir \U0001F3B5 ");
    record.mp3ArtistString = text("AC/DC");
    record.mp3AlbumString = text("");
    const std::vector<RenameProposal> proposals = renameProposals(record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_EQ(utf8(proposals[0].newName), "  Re: Caf\u00E9 / Noir \U0001F3B5 .mp3");
    EXPECT_EQ(utf8(proposals[1].newName), "AC/DC -   Re: Caf\u00E9 / Noir \U0001F3B5 .mp3");
    EXPECT_EQ(utf8(proposals[2].newName), "AC/DC -  -   Re: Caf\u00E9 / Noir \U0001F3B5 .mp3");
}

TEST(RenameItems, EmptyTitleOffersNothing)
{
    // The first item would rename the file to ".mp3", hidden and nameless.
    audioTags record;
    record.mp3SongTitleString = text("");
    record.mp3TheTrack = 3;
    record.mp3ArtistString = text("Band");
    record.mp3AlbumString = text("Album");
    EXPECT_TRUE(renameProposals(record, amdFileTypeMP3).empty());
}

TEST(RenameItems, ProposedNameIsTheNameTheFileGets)
{
    TempDir dir;
    const std::string oldPath = dir.write("track.mp3", Bytes{1, 2, 3});
    audioTags record;
    record.mp3SongTitleString = text("Caf\u00E9 Noir");
    record.mp3TheTrack = 3;
    const std::vector<RenameProposal> proposals = renameProposals(record, amdFileTypeMP3);
    ASSERT_EQ(proposals.size(), 2u);
    FSRef ref;
    ASSERT_EQ(feMakeFSRefFromPath(pathRef(oldPath), &ref), noErr);
    FSRef renamed;
    ASSERT_EQ(feRenameFolder(ref, proposals[1].newName, &renamed), noErr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) / "03 - Caf\u00E9 Noir.mp3"));
    EXPECT_FALSE(std::filesystem::exists(oldPath));
}

}  // namespace
