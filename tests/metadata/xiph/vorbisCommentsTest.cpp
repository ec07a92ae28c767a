#include "metadata/xiph/vorbisComments.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/extrasRows.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Read {
    bool read = false;
    audioRecord record;
};

Read readComments(const Bytes& block, uint8_t wanted = amdPictureWhole, bool allTags = false)
{
    Read got;
    vorbisPictureChoice pictures;
    pictures.wanted = wanted;
    pictures.allTags = allTags;
    got.read = vorbisReadComments(block.data(), block.size(), &got.record, &pictures);
    return got;
}

std::optional<std::string> fieldText(const audioRecord& record, NMBStringRef audioRecord::*field)
{
    return textOf(record.*field);
}

// One row: the comments of a block and the text one field must hold.
struct TextCase {
    std::string name;
    std::vector<std::string> comments;
    NMBStringRef audioRecord::*field;
    std::optional<std::string> text;
};
void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }

const TextCase kTextCases[] = {
    {"Title", {"TITLE=Caf\u00E9 Noir"}, &audioRecord::title, "Caf\u00E9 Noir"},
    {"KeysIgnoreCase", {"tItLe=Lower"}, &audioRecord::title, "Lower"},
    {"TwoArtistsJoined", {"ARTIST=A", "artist=B"}, &audioRecord::artist, "A B"},
    {"Album", {"ALBUM=\u00C9t\u00E9"}, &audioRecord::album, "\u00C9t\u00E9"},
    {"AlbumArtist", {"ALBUMARTIST=Various"}, &audioRecord::albumArtist, "Various"},
    {"Genre", {"GENRE=Rock"}, &audioRecord::genreText, "Rock"},
    {"Composer", {"COMPOSER=Bach"}, &audioRecord::composer, "Bach"},
    {"Comment", {"COMMENT=Nice"}, &audioRecord::comment, "Nice"},
    {"DescriptionIsAComment", {"DESCRIPTION=Long"}, &audioRecord::comment, "Long"},
    {"CommentOverDescription", {"DESCRIPTION=Long", "COMMENT=Short"}, &audioRecord::comment, "Short"},
    {"DescriptionsJoinedWithoutComment", {"DESCRIPTION=One", "description=Two"}, &audioRecord::comment, "One Two"},
    {"AlbumArtistWithABlank", {"ALBUM ARTIST=Various"}, &audioRecord::albumArtist, "Various"},
    {"AlbumArtistWithABlankInLowerCase", {"album artist=Various"}, &audioRecord::albumArtist, "Various"},
    {"PlayerDataIsNoComment", {"COMMENT=iTunNORM 000001", "COMMENT=Kept"}, &audioRecord::comment, "Kept"},
    {"Lyrics", {"LYRICS=La la"}, &audioRecord::lyrics, "La la"},
    {"UnsyncedLyrics", {"UNSYNCEDLYRICS=Oh"}, &audioRecord::lyrics, "Oh"},
    {"EncoderKeyWinsOverVendor", {"ENCODER=My Encoder"}, &audioRecord::encoder, "My Encoder"},
    {"VendorWithoutEncoderKey", {"TITLE=x"}, &audioRecord::encoder, "Vendor 1.0"},
    {"EmptyValueIsEmptyText", {"TITLE="}, &audioRecord::title, ""},
    {"UnknownKeyIsSkipped", {"TITLEX=No"}, &audioRecord::title, std::nullopt},
    {"CommentWithoutEqualsIsSkipped", {"TITLE"}, &audioRecord::title, std::nullopt},
    // Not UTF-8: read as ISO-8859-1, as other readers do.
    {"Latin1Fallback", {"TITLE=Caf\xE9"}, &audioRecord::title, "Caf\u00E9"},
};

class VorbisCommentTexts : public ::testing::TestWithParam<TextCase> { };

TEST_P(VorbisCommentTexts, LandInTheirField)
{
    const TextCase& row = GetParam();
    const Read got = readComments(vorbisCommentBody("Vendor 1.0", row.comments));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(fieldText(got.record, row.field), row.text);
    EXPECT_EQ(got.record.tagKind, amdTagVorbisComment);
}

INSTANTIATE_TEST_SUITE_P(Keys, VorbisCommentTexts, ::testing::ValuesIn(kTextCases), caseName<TextCase>);

struct NumberCase {
    std::string name;
    std::vector<std::string> comments;
    uint16_t year, track, trackAmount, disc, discAmount;
};
void PrintTo(const NumberCase& row, std::ostream* os) { *os << row.name; }

const NumberCase kNumberCases[] = {
    {"FullDate", {"DATE=2021-05-04"}, 2021, 0, 0, 0, 0},
    {"YearKey", {"YEAR=1999"}, 1999, 0, 0, 0, 0},
    {"DateWinsOverYear", {"YEAR=1999", "DATE=2021"}, 2021, 0, 0, 0, 0},
    {"MonthAndYear", {"DATE=May 2021"}, 2021, 0, 0, 0, 0},
    {"DateThatIsNoYear", {"DATE=soon"}, 0, 0, 0, 0, 0},
    {"TrackAlone", {"TRACKNUMBER=7"}, 0, 7, 0, 0, 0},
    {"TrackOfTotal", {"TRACKNUMBER=3/12"}, 0, 3, 12, 0, 0},
    {"TrackTotalKey", {"TRACKNUMBER=3", "TRACKTOTAL=10"}, 0, 3, 10, 0, 0},
    {"TotalTracksKey", {"TOTALTRACKS=9", "TRACKNUMBER=2"}, 0, 2, 9, 0, 0},
    {"SlashWinsOverTotalKey", {"TRACKNUMBER=3/12", "TRACKTOTAL=10"}, 0, 3, 12, 0, 0},
    {"Disc", {"DISCNUMBER=1/2"}, 0, 0, 0, 1, 2},
    {"DiscTotalKeys", {"DISCNUMBER=2", "DISCTOTAL=3"}, 0, 0, 0, 2, 3},
    {"TotalDiscsKey", {"DISCNUMBER=1", "TOTALDISCS=4"}, 0, 0, 0, 1, 4},
};

class VorbisCommentNumbers : public ::testing::TestWithParam<NumberCase> { };

TEST_P(VorbisCommentNumbers, AreRead)
{
    const NumberCase& row = GetParam();
    const Read got = readComments(vorbisCommentBody("v", row.comments));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.year, row.year);
    EXPECT_EQ(got.record.track, row.track);
    EXPECT_EQ(got.record.trackCount, row.trackAmount);
    EXPECT_EQ(got.record.disc, row.disc);
    EXPECT_EQ(got.record.discCount, row.discAmount);
}

INSTANTIATE_TEST_SUITE_P(Keys, VorbisCommentNumbers, ::testing::ValuesIn(kNumberCases), caseName<NumberCase>);

TEST(VorbisCommentBlock, ClaimsPastItsEndKeepWhatCameBefore)
{
    // The second comment claims 100 bytes of a block that holds 5 more.
    const Bytes block = ByteWriter().le32(1).text("v").le32(3).le32(7).text("TITLE=A").le32(100).text("ARTIST");
    const Read got = readComments(block);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "A");
    EXPECT_EQ(textOf(got.record.artist), std::nullopt);
}

TEST(VorbisCommentBlock, AVendorPastTheEndIsNoBlock)
{
    const Bytes block = ByteWriter().le32(50).text("short");
    EXPECT_FALSE(readComments(block).read);
    EXPECT_FALSE(readComments(Bytes{1, 0}).read);
}

TEST(VorbisCommentBlock, AHugeCountOverFewBytesEndsWithTheBytes)
{
    const Bytes block = ByteWriter().le32(0).le32(0xFFFFFFFF).le32(7).text("TITLE=A");
    const Read got = readComments(block);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "A");
}

struct ChapterCase {
    std::string name;
    std::vector<std::string> comments;
    std::vector<ChapterRow> chapters;
};
void PrintTo(const ChapterCase& row, std::ostream* os) { *os << row.name; }

const ChapterCase kChapterCases[] = {
    {"InTheOrderOfTheirNumbers",
        {"CHAPTER002=00:01:00.000", "CHAPTER002NAME=Second", "CHAPTER001=00:00:00.000", "chapter001name=First"},
        {{0, 60000, "First"}, {60000, std::nullopt, "Second"}}},
    {"ANameAloneIsNoChapter", {"CHAPTER001NAME=Orphan", "CHAPTER002=00:00:05.500"},
        {{5500, std::nullopt, std::nullopt}}},
    {"ABadTimeIsNoChapter", {"CHAPTER001=five seconds", "CHAPTER001NAME=Bad", "CHAPTER002=00:00:07.000"},
        {{7000, std::nullopt, std::nullopt}}},
    {"OfANumberGivenTwiceTheFirst",
        {"CHAPTER001=00:00:01.000", "CHAPTER001=00:00:02.000", "CHAPTER001NAME=A", "CHAPTER001NAME=B"},
        {{1000, std::nullopt, "A"}}},
    {"KeysThatOnlyLookLikeChapters",
        {"CHAPTER=00:00:01.000", "CHAPTERX01=00:00:01.000", "CHAPTER00001=00:00:01.000",
            "CHAPTER001TITLE=00:00:01.000"},
        {}},
    {"AnEmbeddedCueSheetWhenNoChapterComment",
        {"CUESHEET=FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n  TITLE \"One\"\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
         "  INDEX 01 00:02:00\n"},
        {{0, 2000, "One"}, {2000, std::nullopt, std::nullopt}}},
    {"ChapterCommentsOverACueSheet",
        {"CUESHEET=FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", "CHAPTER000=00:00:03.000"},
        {{3000, std::nullopt, std::nullopt}}},
};

class VorbisCommentChapters : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(VorbisCommentChapters, AreGathered)
{
    const Read got = readComments(vorbisCommentBody("v", GetParam().comments));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(chapterRows(got.record), GetParam().chapters);
}

INSTANTIATE_TEST_SUITE_P(Keys, VorbisCommentChapters, ::testing::ValuesIn(kChapterCases), caseName<ChapterCase>);

TEST(VorbisCommentExtras, NamedFieldsLandInTheExtras)
{
    const Read got = readComments(vorbisCommentBody("v",
        {"REPLAYGAIN_TRACK_GAIN=-6.20 dB", "R128_TRACK_GAIN=-1536", "MUSICBRAINZ_TRACKID=abc", "FMPS_PLAYCOUNT=4",
            "LABEL=L"}));
    EXPECT_EQ(got.record.extras.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(got.record.extras.replayGain.r128TrackGainDb, -6.0);
    EXPECT_EQ(textOf(got.record.extras.musicBrainz.recordingId), "abc");
    EXPECT_EQ(got.record.extras.playCount, 4u);
    EXPECT_EQ(textOf(got.record.extras.label), "L");
}

struct SettingsCase {
    std::string name;
    std::string vendor;
    std::vector<std::string> comments;
    std::optional<std::string> encoder;
    std::optional<std::string> settings;
};
void PrintTo(const SettingsCase& row, std::ostream* os) { *os << row.name; }

const SettingsCase kSettingsCases[] = {
    {"VendorWithoutEncoder", "Xiph.Org libVorbis I 20200704 (Reducing Environment)", {},
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", "Xiph.Org libVorbis I 20200704 (Reducing Environment)"},
    {"EncoderNamedAndItsOptions", "libopus 1.3.1",
        {"ENCODER=opusenc from opus-tools 0.2", "ENCODER_OPTIONS=--bitrate 16"}, "opusenc from opus-tools 0.2",
        "--bitrate 16"},
    {"EncoderNamedWithoutOptions", "libopus 1.3.1", {"ENCODER=opusenc"}, "opusenc", std::nullopt},
    {"NoVendorNoEncoder", "", {"ENCODER_OPTIONS=-q 5"}, std::nullopt, std::nullopt},
};

class VorbisCommentEncoderSettings : public ::testing::TestWithParam<SettingsCase> { };

TEST_P(VorbisCommentEncoderSettings, ComeFromTheVendorOrTheOptions)
{
    const Read got = readComments(vorbisCommentBody(GetParam().vendor, GetParam().comments));
    EXPECT_EQ(textOf(got.record.encoder), GetParam().encoder);
    EXPECT_EQ(textOf(got.record.extras.encoderSettings), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(
    Vendors, VorbisCommentEncoderSettings, ::testing::ValuesIn(kSettingsCases), caseName<SettingsCase>);

TEST(VorbisCommentAllTags, EveryCommentAsStoredWhenAskedFor)
{
    const Bytes png = pngPicture(300, 8, 8);
    const Bytes block = vorbisCommentBody("v",
        {"title=Caf\u00E9", "X-Custom=anything", "TITLE=", "NOEQUALSIGN",
            "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(3, "image/png", png)),
            "COVERART=" + base64Text(png)});
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        SCOPED_TRACE(int{wanted});
        const Read got = readComments(block, wanted, true);
        const size_t pictureBlock = flacPictureBody(3, "image/png", png).size();
        EXPECT_EQ(tagItemRows(got.record),
            (std::vector<TagItemRow>{{"title", "Caf\u00E9"}, {"X-Custom", "anything"}, {"TITLE", ""},
                {"METADATA_BLOCK_PICTURE", "<" + std::to_string(pictureBlock) + " bytes>"},
                {"COVERART", "<300 bytes>"}}));
    }
    EXPECT_TRUE(readComments(block).record.extras.tags.empty());
}

TEST(VorbisCommentCaps, ChaptersAndTagItemsStopAtTheirCaps)
{
    std::vector<std::string> comments;
    for (int i = 0; i < 9000; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "CHAPTER%04d=00:00:%02d.000", i, i % 60);
        comments.push_back(key);
    }
    const Read got = readComments(vorbisCommentBody("v", comments), amdPictureWhole, true);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.extras.chapters.size(), kMaxChapters);
    EXPECT_EQ(got.record.extras.tags.size(), kMaxTagItems);
    EXPECT_EQ(textOf(got.record.extras.tags.back().key), "CHAPTER8191");
}

// Pictures: METADATA_BLOCK_PICTURE holds a FLAC picture block in base64, COVERART the bytes alone.
std::string pictureComment(uint32_t type, const Bytes& picture)
{
    return "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(type, "image/png", picture));
}

TEST(VorbisCommentPictures, TheFrontCoverWinsOverAnEarlierPicture)
{
    const Bytes back = pngPicture(200, 8, 8);
    const Bytes front = pngPicture(300, 32, 32);
    const Bytes other = pngPicture(400, 16, 16);
    const Read got = readComments(
        vorbisCommentBody("v", {pictureComment(4, back), pictureComment(3, front), pictureComment(3, other)}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.cover.bytes, Handle(front));
    EXPECT_EQ(got.record.cover.format, kPictureTypePNG);
    EXPECT_EQ(got.record.cover.size, 300u);
}

TEST(VorbisCommentPictures, WithoutAFrontCoverTheFirstPictureStays)
{
    const Bytes first = pngPicture(200, 8, 8);
    const Read got =
        readComments(vorbisCommentBody("v", {pictureComment(4, first), pictureComment(5, pngPicture(250, 9, 9))}));
    EXPECT_EQ(got.record.cover.bytes, Handle(first));
}

TEST(VorbisCommentPictures, OldCoverArtKeyHoldsThePictureItself)
{
    const Bytes picture = pngPicture(150, 4, 4);
    const Read got = readComments(vorbisCommentBody("v", {"COVERART=" + base64Text(picture)}));
    EXPECT_EQ(got.record.cover.bytes, Handle(picture));
    EXPECT_EQ(got.record.cover.size, 150u);
}

TEST(VorbisCommentPictures, AHeadIsAllThatIsKeptWhenAskedFor)
{
    // The frame header far enough in that the head must grow past its first bytes.
    const Bytes picture = jpegPicture(20000, 6000, 64, 48);
    for (const std::string& comment :
        {pictureComment(3, picture), "COVERART=" + base64Text(picture), "COVERART=" + base64Text(picture) + "=="}) {
        SCOPED_TRACE(comment.substr(0, 10));
        const Read got = readComments(vorbisCommentBody("v", {comment}), amdPictureHead);
        ASSERT_TRUE(got.record.cover.bytes);
        const Bytes& head = *got.record.cover.bytes;
        EXPECT_LT(head.size(), picture.size());
        EXPECT_GE(head.size(), jpegPictureFrameHeaderAt(6000) + 10);
        EXPECT_TRUE(std::equal(head.begin(), head.end(), picture.begin()));
        EXPECT_EQ(got.record.cover.size, 20000u);
        EXPECT_EQ(got.record.cover.format, kPictureTypeJPEG);
    }
}

TEST(VorbisCommentPictures, TagsOnlyStoreNoPicture)
{
    const Read got = readComments(
        vorbisCommentBody("v",
            {pictureComment(3, pngPicture(300, 8, 8)), "COVERART=" + base64Text(pngPicture(150, 4, 4)), "TITLE=T"}),
        amdPictureNone);
    EXPECT_FALSE(got.record.cover.bytes);
    EXPECT_EQ(got.record.cover.size, 0u);
    EXPECT_EQ(textOf(got.record.title), "T");
}

struct BadPictureCase {
    std::string name;
    std::string comment;
};
void PrintTo(const BadPictureCase& row, std::ostream* os) { *os << row.name; }

const BadPictureCase kBadPictures[] = {
    {"NotBase64", "METADATA_BLOCK_PICTURE=!!!!"},
    {"OneDigitTooMany",
        "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(3, "image/png", pngPicture(64, 1, 1))) + "A"},
    {"GifHasNoPlaceInTheRecord", pictureComment(3, ByteWriter().text("GIF89a").fill(60))},
    // The data length claims one byte more than the block holds.
    {"DataPastTheBlock", "METADATA_BLOCK_PICTURE=" + base64Text([] {
         Bytes body = flacPictureBody(3, "image/png", pngPicture(64, 1, 1));
         body.pop_back();
         return body;
     }())},
    {"NoPictureData", pictureComment(3, Bytes{})},
    {"MimeLengthPastTheBlock", "METADATA_BLOCK_PICTURE=" + base64Text(ByteWriter().be32(3).be32(0xFFFFFFF0).text("x"))},
    // Far behind any head: a head alone would not meet it.
    {"NotBase64AtTheEnd",
        "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(3, "image/jpeg", jpegPicture(20000, 100, 8, 8))) + "!"},
    {"CoverArtNotBase64AtTheEnd", "COVERART=" + base64Text(jpegPicture(20000, 100, 8, 8)).replace(20000, 1, "*")},
    {"CoverArtOneDigitTooMany", "COVERART=" + base64Text(jpegPicture(20000, 100, 8, 8)) + "A"},
};

class VorbisCommentBadPictures : public ::testing::TestWithParam<BadPictureCase> { };

TEST_P(VorbisCommentBadPictures, StoreNothingWholeOrHead)
{
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead}) {
        SCOPED_TRACE(wanted == amdPictureHead ? "head" : "whole");
        const Read got = readComments(vorbisCommentBody("v", {GetParam().comment, "TITLE=still read"}), wanted);
        ASSERT_TRUE(got.read);
        EXPECT_FALSE(got.record.cover.bytes);
        EXPECT_EQ(got.record.cover.format, 0u);
        EXPECT_EQ(textOf(got.record.title), "still read");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, VorbisCommentBadPictures, ::testing::ValuesIn(kBadPictures), caseName<BadPictureCase>);

}  // namespace
