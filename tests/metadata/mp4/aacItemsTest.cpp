#include "metadata/mp4/aacItems.h"
#include "metadata/mp4/aacItemValues.h"
#include "metadata/mp4/aacTags.h"
#include "metadata/tags/pictures.h"
#include "support/allocationWatch.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Text items

struct TextCase {
    std::string name;
    Bytes items;
    NMBStringRef audioRecord::*field;
    std::optional<std::string> expected;
};

std::vector<TextCase> textCases()
{
    const Bytes dataWithoutRoom = atom(sign("cmt"), ByteWriter().be32(12).text("data").be32(kUTF8Value));
    return {
        {"Title", textItem(sign("nam"), "Caf\u00E9 Noir"), &audioRecord::title, "Caf\u00E9 Noir"},
        {"Artist", textItem(sign("ART"), "Zo\u00EB"), &audioRecord::artist, "Zo\u00EB"},
        {"Album", textItem(sign("alb"), "\u0141\u00F3d\u017A"), &audioRecord::album, "\u0141\u00F3d\u017A"},
        {"Composer", textItem(sign("wrt"), "J\u00FCrgen"), &audioRecord::composer, "J\u00FCrgen"},
        {"Comment", textItem(sign("cmt"), "Nice"), &audioRecord::comment, "Nice"},
        {"Lyrics", textItem(sign("lyr"), "La la\nla"), &audioRecord::lyrics, "La la\nla"},
        {"DescriptionGoesToTheLyrics", textItem("desc", "About"), &audioRecord::lyrics, "About"},
        {"EncodingTool", textItem(sign("too"), "Encoder"), &audioRecord::encoder, "Encoder"},
        {"AlbumArtist", textItem("aART", "Les Fr\u00E8res"), &audioRecord::albumArtist, "Les Fr\u00E8res"},
        {"TwoCommentsJoin", concat({textItem(sign("cmt"), "first"), textItem(sign("cmt"), "second")}),
            &audioRecord::comment, "first second"},
        {"LyricsAndDescriptionJoinInFileOrder", concat({textItem("desc", "one"), textItem(sign("lyr"), "two")}),
            &audioRecord::lyrics, "one two"},
        {"PlayerDataIsDropped", textItem(sign("cmt"), "iTunNORM 00000A2B 00000A2B"), &audioRecord::comment,
            std::nullopt},
        {"PlayerDataInAnyCase", textItem(sign("cmt"), "itunnorm 00000A2B"), &audioRecord::comment, std::nullopt},
        {"DiscDatabaseData", textItem(sign("cmt"), "ITUNES_CDDB_1"), &audioRecord::comment, std::nullopt},
        {"GaplessData", concat({textItem(sign("cmt"), "iTunSMPB 0"), textItem(sign("cmt"), "ItunPgap 1")}),
            &audioRecord::comment, std::nullopt},
        {"PlayerDataThenAComment", concat({textItem(sign("cmt"), "iTunNORM 0"), textItem(sign("cmt"), "Real")}),
            &audioRecord::comment, "Real"},
        {"PlayerDataOnlyCountsAtTheStart", textItem(sign("cmt"), "see iTunNORM"), &audioRecord::comment,
            "see iTunNORM"},
        {"AnEmptyValueIsAnEmptyText", textItem(sign("nam"), ""), &audioRecord::title, ""},
        {"AnEmptyValueJoinsAsATrailingBlank", concat({textItem(sign("nam"), "first"), textItem(sign("nam"), "")}),
            &audioRecord::title, "first "},
        {"ADataAtomWithNoRoomForAValue", dataWithoutRoom, &audioRecord::comment, std::nullopt},
        {"GenreText", textItem(sign("gen"), "Rock"), &audioRecord::genreText, "Rock"},
        {"GenreNumberWinsOverTextBeforeIt",
            concat({textItem(sign("gen"), "Rock"), item("gnre", ByteWriter().be16(10), 0)}), &audioRecord::genreText,
            "Metal"},
        {"GenreNumberWinsOverTextBehindIt",
            concat({item("gnre", ByteWriter().be16(10), 0), textItem(sign("gen"), "Rock")}), &audioRecord::genreText,
            "Metal"},
        {"AnUnknownGenreNumberStillWinsOverText",
            concat({item("gnre", ByteWriter().be16(200), 0), textItem(sign("gen"), "Rock")}), &audioRecord::genreText,
            std::nullopt},
    };
}

class TextItem : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextItem, GoesToItsField)
{
    const TextCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.items}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(textOf(file.record.*c.field), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextItem, ::testing::ValuesIn(textCases()), caseName<TextCase>);

// --- Number items

struct NumberCase {
    std::string name;
    Bytes items;
    uint16_t year = 0;
    int16_t genre = 0;
    std::optional<std::string> genreName = std::nullopt;
    uint16_t track = 0;
    uint16_t amount = 0;
    uint16_t disc = 0;
    uint16_t discs = 0;
};

std::vector<NumberCase> numberCases()
{
    const Bytes trackOf12 = item("trkn", ByteWriter().be16(0).be16(5).be16(12).be16(0), 0);
    return {
        {"TrackAndCount", trackOf12, 0, 0, std::nullopt, 5, 12},
        {"TrackWithoutACount", item("trkn", ByteWriter().be16(0).be16(7), 0), 0, 0, std::nullopt, 7, 0},
        {"YearOfADate", textItem(sign("day"), "2009-05-12T07:00:00Z"), 2009},
        {"YearOfLettersIsNone", textItem(sign("day"), "abcd"), 0},
        {"AYearTooShortForItsItemIsSkipped", concat({textItem(sign("day"), "21"), trackOf12}), 0, 0, std::nullopt, 5,
            12},
        {"GenreCodeAndName", item("gnre", ByteWriter().be16(18), 0), 0, 18, "Rock"},
        {"GenreZeroHasNoName", item("gnre", ByteWriter().be16(0), 0), 0, 0, std::nullopt},
        {"Genre200HasNoName", item("gnre", ByteWriter().be16(200), 0), 0, 200, std::nullopt},
        // The disc's value is two bytes shorter than the track's.
        {"DiscAndCount", item("disk", ByteWriter().be16(0).be16(1).be16(2), 0), 0, 0, std::nullopt, 0, 0, 1, 2},
        {"DiscWithoutACount", item("disk", ByteWriter().be16(0).be16(3), 0), 0, 0, std::nullopt, 0, 0, 3, 0},
        {"TrackAndDiscKeepApart", concat({item("disk", ByteWriter().be16(0).be16(1).be16(2), 0), trackOf12}), 0, 0,
            std::nullopt, 5, 12, 1, 2},
        {"OtherItemsAreSteppedOver",
            concat({item("tmpo", ByteWriter().be16(120), 21), item("----", ByteWriter().text("x")),
                textItem(sign("day"), "2021")}),
            2021},
    };
}

class NumberItem : public ::testing::TestWithParam<NumberCase> { };

TEST_P(NumberItem, GoesToItsFields)
{
    const NumberCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.items}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.year, c.year);
    EXPECT_EQ(file.record.genreNumber, c.genre);
    EXPECT_EQ(textOf(file.record.genreText), c.genreName);
    EXPECT_EQ(file.record.track, c.track);
    EXPECT_EQ(file.record.trackCount, c.amount);
    EXPECT_EQ(file.record.disc, c.disc);
    EXPECT_EQ(file.record.discCount, c.discs);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberItem, ::testing::ValuesIn(numberCases()), caseName<NumberCase>);

// --- Where the item walk ends

struct WalkCase {
    std::string name;
    Bytes udta;
    std::optional<std::string> title;
    std::optional<std::string> artist;
};

std::vector<WalkCase> walkCases()
{
    const Bytes title = textItem(sign("nam"), "A");
    const Bytes artist = textItem(sign("ART"), "B");
    const Bytes chapterList = atom("chpl",
        ByteWriter()
            .be32(0x01000000)  // version 1, flags
            .u8(1)             // one chapter
            .be64(0)           // its start, in 100 ns units
            .u8(3)
            .text("One"));
    return {
        {"ReadsEveryItem", udta({ilst({title, artist})}), "A", "B"},
        {"EndsAtTheEndOfTheList", udta({ilst({title}), artist}), "A", std::nullopt},
        {"AnItemOfSizeZeroEndsIt",
            udta({ilst({title, ByteWriter().be32(0).text(sign("ART")).bytes(atom("data", Bytes(8))), artist})}), "A",
            std::nullopt},
        {"AnItemTooSmallForItsHeaderEndsIt", udta({ilst({title, ByteWriter().be32(4).text(sign("cmt")), artist})}), "A",
            std::nullopt},
        {"AnItemClaimingMoreThanTheListEndsIt",
            udta({ilst({title, ByteWriter().be32(1000).text(sign("ART")).bytes(atom("data", Bytes(9, 'B')))})}), "A",
            std::nullopt},
        {"AValueClaimingMoreThanItsItemIsNotRead",
            udta({ilst(
                {ByteWriter().be32(26).text(sign("nam")).be32(100).text("data").be32(1).be32(0).text("AB"), artist})}),
            std::nullopt, "B"},
        {"TheListMayFollowOtherAtomsInMeta", udta({atom("free", Bytes(20)), ilst({title})}), "A", std::nullopt},
        // Nero's chapter list often comes first in the user data.
        {"MetaMayFollowOtherAtomsInTheUserData",
            atom("udta", {chapterList, atom("meta", {ByteWriter().be32(0), handlerAtom("mdir"), ilst({title})})}), "A",
            std::nullopt},
        {"AListBesideMetaIsNotItsList", atom("udta", {atom("meta", ByteWriter().be32(0)), ilst({title})}), std::nullopt,
            std::nullopt},
    };
}

class ItemWalk : public ::testing::TestWithParam<WalkCase> { };

TEST_P(ItemWalk, StaysInTheList)
{
    const WalkCase& c = GetParam();
    // Sound behind the movie, so that a value read past its item would still find bytes.
    const MemoryRead file = readM4A(concat({ftyp(), atom("moov", {mvhd(1000, 2000), c.udta}), mdat(200)}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(textOf(file.record.title), c.title);
    EXPECT_EQ(textOf(file.record.artist), c.artist);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemWalk, ::testing::ValuesIn(walkCases()), caseName<WalkCase>);

// --- Pictures

Bytes fakeJPEG(size_t size, uint8_t fill)
{
    return ByteWriter()
        .bytes({0xFF, 0xD8, 0xFF, 0xE0})  // start of image, APP0
        .fill(size - 4, fill);
}

// MPEG-4 pictures carry no type, so the first stands for the front cover.
TEST(CoverItem, TheFirstPictureIsKept)
{
    const Bytes first = fakeJPEG(200, 0x11);
    const Bytes second = fakeJPEG(300, 0x22);
    const MemoryRead file = readM4A(taggedFile({item("covr", first, kJPEGValue), item("covr", second, kJPEGValue)}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.cover.format, fourCharCode("JPEG"));
    ASSERT_TRUE(file.record.cover.bytes.has_value());
    EXPECT_EQ(*file.record.cover.bytes, first);
}

TEST(CoverItem, AHeadAskedForKeepsTheSizeAndTheFirstBytesOnly)
{
    constexpr size_t kAppLength = 30000;
    const Bytes picture = jpegPicture(400000, kAppLength, 600, 600);
    const Bytes file =
        concat({taggedFile({item("covr", picture, kJPEGValue), textItem("\xA9nam", "Behind")}), mdat(1000)});
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        MemoryFiles files;
        const NMBStringRef path = files.add("song.m4a", file);
        files.resetCounts();
        audioRecord record;
        ASSERT_TRUE(aacGetFileInfo(path, &record, amdReadRequest{.picture = wanted})) << int{wanted};
        EXPECT_EQ(textOf(record.title), "Behind");
        if (wanted == amdPictureNone) {
            EXPECT_FALSE(record.cover.bytes.has_value());
            EXPECT_LT(files.bytesRead(), 100000u);
            continue;
        }
        EXPECT_EQ(record.cover.size, picture.size());
        ASSERT_TRUE(record.cover.bytes.has_value());
        const Bytes& kept = *record.cover.bytes;
        if (wanted == amdPictureWhole) {
            EXPECT_EQ(kept, picture);
            continue;
        }
        EXPECT_GE(kept.size(), jpegPictureFrameHeaderAt(kAppLength) + 10);
        EXPECT_LT(kept.size(), kAppLength + 2 * kPictureHeadBytes);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), picture.begin()));
        EXPECT_LT(files.bytesRead(), 100000u);
    }
}

struct CoverCase {
    std::string name;
    Bytes item;
    uint32_t type;
    Bytes picture;  // empty when none is stored
};

void PrintTo(const CoverCase& row, std::ostream* os) { *os << row.name; }

std::vector<CoverCase> coverCases()
{
    // A 'data' size of 0xFFD8 makes the item's bytes 00 00 FF D8 at offset 8, and one of 0xFFFE
    // bytes 00 00 FF FE: both look like the start of a picture that lies further on.
    const Bytes jpegOfSizeFFD8 = fakeJPEG(0xFFD8 - 16, 0x33);
    const Bytes png = ByteWriter().bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}).fill(0xFFFE - 24, 0x44);
    const Bytes bmp = ByteWriter().text("BM").fill(300, 0x55);
    const Bytes jpeg = fakeJPEG(200, 0x66);
    return {
        {"DataSizeThatLooksLikeAJpegStart", item("covr", jpegOfSizeFFD8, kJPEGValue), fourCharCode("JPEG"),
            jpegOfSizeFFD8},
        {"DataSizeThatLooksLikeAUtf16Mark", item("covr", png, 14), fourCharCode("PNGf"), png},
        {"BmpByItsSignature", item("covr", bmp, 27), fourCharCode("BMPf"), bmp},
        {"TheBytesTellTheFormatNotTheValueType", item("covr", jpeg, 14), fourCharCode("JPEG"), jpeg},
        {"OnlyTheFirstDataCounts",
            atom("covr",
                concat({atom("data", ByteWriter().be32(13).be32(0).bytes(jpeg)),
                    atom("data", ByteWriter().be32(14).be32(0).bytes(png))})),
            fourCharCode("JPEG"), jpeg},
        {"NoKnownSignatureIsNoPicture", item("covr", ByteWriter().text("GIF89a").fill(300), 12), 0, {}},
        {"ADataSizePastTheItemIsNoPicture",
            ByteWriter().be32(24 + 200).text("covr").be32(16 + 400).text("data").be32(13).be32(0).bytes(jpeg), 0, {}},
        {"AnotherChildThanDataIsNoPicture", atom("covr", atom("name", ByteWriter().be32(13).be32(0).bytes(jpeg))), 0,
            {}},
    };
}

class CoverValue : public ::testing::TestWithParam<CoverCase> { };

TEST_P(CoverValue, IsThePicture)
{
    const CoverCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.item}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.cover.format, c.type);
    if (c.picture.empty()) {
        EXPECT_FALSE(file.record.cover.bytes.has_value());
    } else {
        ASSERT_TRUE(file.record.cover.bytes.has_value());
        EXPECT_EQ(*file.record.cover.bytes, c.picture);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverValue, ::testing::ValuesIn(coverCases()), caseName<CoverCase>);

// --- The fields beyond the basic ones

struct ExtraCase {
    std::string name;
    Bytes items;
    std::optional<uint8_t> rating = {};
    std::optional<bool> compilation = {};
    std::optional<double> bpm = {};
    std::optional<std::string> label = {};
    std::optional<double> trackGain = {};
    std::optional<double> trackPeak = {};
    std::optional<uint32_t> delay = {};
    std::optional<uint32_t> padding = {};
    std::optional<uint64_t> playCount = {};
    std::optional<std::string> isrc = {};
};

void PrintTo(const ExtraCase& row, std::ostream* os) { *os << row.name; }

std::vector<ExtraCase> extraCases()
{
    const auto integer = [](std::string_view type, const Bytes& value) { return item(type, value, 21); };
    const std::string gapless = " 00000000 00000840 000001CA 00000000003F1DF6 00000000 00000000";
    return {
        {.name = "RatingAsText", .items = textItem("rate", "80"), .rating = 80},
        {.name = "RatingAsAnInteger", .items = integer("rate", {0x50}), .rating = 80},
        {.name = "RatingOfAHundred", .items = textItem("rate", "100"), .rating = 100},
        {.name = "RatingBeyondAHundredIsNone", .items = textItem("rate", "255")},
        {.name = "RatingThatIsNoNumberIsNone", .items = textItem("rate", "good")},
        {.name = "CompilationSet", .items = integer("cpil", {1}), .compilation = true},
        {.name = "CompilationCleared", .items = integer("cpil", {0}), .compilation = false},
        {.name = "BpmInSixteenBits", .items = integer("tmpo", {0x00, 0x80}), .bpm = 128.0},
        {.name = "BpmOfZeroIsNone", .items = integer("tmpo", {0x00, 0x00})},
        {.name = "BpmAsText", .items = textItem("tmpo", "120.5"), .bpm = 120.5},
        {.name = "LabelFromThePublisher", .items = textItem(sign("pub"), "Pub"), .label = "Pub"},
        {.name = "LabelItemWinsOverAPublisherBeforeIt",
            .items = concat({textItem(sign("pub"), "Pub"), freeformItem("LABEL", "Label")}),
            .label = "Label"},
        {.name = "FreeformNamesInAnyCase", .items = freeformItem("REPLAYGAIN_TRACK_GAIN", "+1.5 dB"), .trackGain = 1.5},
        {.name = "FreeformOfAnotherWriter",
            .items = freeformItem("replaygain_track_gain", "-3 dB", "org.example"),
            .trackGain = -3.0},
        {.name = "GainThatIsNoNumberIsNone", .items = freeformItem("replaygain_track_gain", "loud")},
        {.name = "NegativePeakIsNone", .items = freeformItem("replaygain_track_peak", "-0.5")},
        {.name = "TheFirstValueCounts",
            .items = concat({freeformItem("replaygain_track_gain", "-1 dB"), freeformItem("ISRC", "A"),
                freeformItem("replaygain_track_gain", "-2 dB"), freeformItem("ISRC", "B")}),
            .trackGain = -1.0,
            .isrc = "A"},
        {.name = "AnEmptyValueIsNone", .items = freeformItem("ISRC", "")},
        {.name = "GaplessInfo", .items = freeformItem("iTunSMPB", gapless), .delay = 0x840, .padding = 0x1CA},
        {.name = "GaplessInfoOfLowerCaseDigits",
            .items = freeformItem("iTunSMPB", " 00000000 00000a40 000001ca 0000000000001000"),
            .delay = 0xA40,
            .padding = 0x1CA},
        {.name = "GaplessInfoWithAWordThatIsNotHex",
            .items = freeformItem("iTunSMPB", " 00000000 0000Z840 000001CA 00000000003F1DF6")},
        {.name = "GaplessInfoOfTooFewWords", .items = freeformItem("iTunSMPB", " 00000000 00000840")},
        {.name = "GaplessInfoWithAWordBeyond32Bits",
            .items = freeformItem("iTunSMPB", " 00000000 100000840 000001CA 00000000003F1DF6")},
        {.name = "FmpsRatingFromZeroToOne", .items = freeformItem("FMPS_Rating", "0.8"), .rating = 80},
        {.name = "FmpsRatingBeyondOneIsNone", .items = freeformItem("FMPS_Rating", "4")},
        {.name = "FmpsPlayCount", .items = freeformItem("FMPS_Playcount", "12"), .playCount = 12},
        {.name = "FreeformWithoutAName",
            .items = atom("----",
                {atom("mean", ByteWriter().be32(0).text("com.apple.iTunes")),
                    atom("data", ByteWriter().be32(kUTF8Value).be32(0).text("-1 dB"))})},
        {.name = "FreeformWhoseDataRunsPastIt",
            .items = ByteWriter()
                         .be32(8 + 28 + 16 + 16)  // item header, mean, name, the data fields
                         .text("----")
                         .bytes(atom("mean", ByteWriter().be32(0).text("com.apple.iTunes")))
                         .bytes(atom("name", ByteWriter().be32(0).text("ISRC")))
                         .be32(16 + 100)
                         .text("data")
                         .be32(kUTF8Value)
                         .be32(0)},
    };
}

class ExtraItem : public ::testing::TestWithParam<ExtraCase> { };

TEST_P(ExtraItem, GoesToItsField)
{
    const ExtraCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.items}));
    ASSERT_TRUE(file.read);
    const recordExtras& extras = file.record.extras;
    EXPECT_EQ(extras.rating, c.rating);
    EXPECT_EQ(extras.compilation, c.compilation);
    EXPECT_EQ(extras.bpm, c.bpm);
    EXPECT_EQ(textOf(extras.label), c.label);
    EXPECT_EQ(extras.replayGain.trackGainDb, c.trackGain);
    EXPECT_EQ(extras.replayGain.trackPeak, c.trackPeak);
    EXPECT_EQ(extras.encoderDelay, c.delay);
    EXPECT_EQ(extras.encoderPadding, c.padding);
    EXPECT_EQ(extras.playCount, c.playCount);
    EXPECT_EQ(textOf(extras.isrc), c.isrc);
    EXPECT_EQ(file.record.tagKind, amdTagMP4);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtraItem, ::testing::ValuesIn(extraCases()), caseName<ExtraCase>);

// iTunSMPB's count of the samples that play is the length, where delay and padding are known.
TEST(GaplessLength, IsTheCountOfSamplesThatPlay)
{
    const Bytes entry = sampleEntry("mp4a", {.channels = 1, .sampleRate = 22050u << 16});
    const auto file = [&](std::string_view smpb) {
        return concat({ftyp(),
            atom("moov",
                {mvhd(1000, 1046), track("soun", entry, mdhd(22050, 23074)),
                    udta({ilst({freeformItem("iTunSMPB", smpb)})})})});
    };
    EXPECT_EQ(readM4A(file(" 00000000 00000400 00000000 0000000000005622")).record.durationMs, 1000u);
    // Without a count, the media header's length stands.
    EXPECT_EQ(readM4A(file(" 00000000 00000400 00000000 0000000000000000")).record.durationMs, 1046u);
    EXPECT_EQ(readM4A(file(" 00000000 00000400")).record.durationMs, 1046u);
}

struct ListedCase {
    std::string name;
    Bytes item;
    std::string key;
    std::string value;
};

void PrintTo(const ListedCase& row, std::ostream* os) { *os << row.name; }

std::vector<ListedCase> listedCases()
{
    return {
        {"Text", textItem(sign("nam"), "Caf\u00E9"), "\u00A9nam", "Caf\u00E9"},
        {"Utf16Text", item(sign("ART"), ByteWriter().be16(0x5A).be16(0x00EB), 2), "\u00A9ART", "Z\u00EB"},
        {"TrackAndCount", item("trkn", ByteWriter().be16(0).be16(3).be16(12).be16(0), 0), "trkn", "3/12"},
        {"DiscWithoutCount", item("disk", ByteWriter().be16(0).be16(1).be16(0), 0), "disk", "1"},
        {"GenreAsStored", item("gnre", ByteWriter().be16(18), 0), "gnre", "18"},
        {"SignedInteger", item("tmpo", {0xFF, 0xFE}, 21), "tmpo", "-2"},
        {"UnsignedInteger", item("plID", {0xFF, 0xFF, 0xFF, 0xFF}, 22), "plID", "4294967295"},
        {"Picture", item("covr", fakeJPEG(200, 0x11), kJPEGValue), "covr", "<200 bytes>"},
        {"UntypedBinary", item("xid ", {1, 2, 3}, 0), "xid ", "<3 bytes>"},
        {"Freeform", freeformItem("ISRC", "FRZ039800212"), "----:com.apple.iTunes:ISRC", "FRZ039800212"},
    };
}

class ListedItem : public ::testing::TestWithParam<ListedCase> { };

TEST_P(ListedItem, ShowsAsStored)
{
    const ListedCase& c = GetParam();
    const MemoryRead listed =
        readFromMemory("tags.m4a", taggedFile({c.item}), [](const NMBStringRef& path, audioRecord* record) {
            return aacGetFileInfo(path, record, amdReadRequest{.allTags = true});
        });
    ASSERT_EQ(listed.record.extras.tags.size(), 1u);
    EXPECT_EQ(textOf(listed.record.extras.tags[0].key), c.key);
    EXPECT_EQ(textOf(listed.record.extras.tags[0].value), c.value);
    // Only when asked for.
    EXPECT_TRUE(readM4A(taggedFile({c.item})).record.extras.tags.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedItem, ::testing::ValuesIn(listedCases()), caseName<ListedCase>);

// A list holds a thousand items at most and an item a thousand values: what a file claims beyond
// the caps of the record is not kept, and the walk stays linear.
TEST(Caps, OfPicturesAndListedItems)
{
    Bytes pictures;
    for (int i = 0; i < 300; ++i)
        pictures = concat({pictures, atom("data", ByteWriter().be32(kJPEGValue).be32(0).bytes(fakeJPEG(20, 0x11)))});
    Bytes values;
    for (int i = 0; i < 1000; ++i)
        values = concat({values, atom("data", ByteWriter().be32(kUTF8Value).be32(0).text("v"))});
    const Bytes many = atom("xtra", values);
    const Bytes file = taggedFile({atom("covr", pictures), many, many, many, many, many, many, many, many, many});
    const MemoryRead read = readFromMemory("caps.m4a", file, [](const NMBStringRef& path, audioRecord* record) {
        return aacGetFileInfo(path, record, amdReadRequest{.picture = amdPictureHead, .allTags = true});
    });
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.extras.pictures.size(), kMaxPictures);
    EXPECT_EQ(read.record.extras.tags.size(), kMaxTagItems);
    EXPECT_EQ(read.record.cover.size, 20u);
}

// --- Sizes that claim more than the file holds

// The children of one item: each 'data' with its value type and value, other children behind
// their version and flags; an item too short for its header or a child past it ends the walk.
TEST(ItemChildren, AreWalkedWithinTheItem)
{
    const Bytes item = freeformItem("ISRC", "FR");
    CachedBytes bytes(concat({item, textItem(sign("nam"), "next")}));
    std::vector<ItemChild> children;
    const auto collect = [&](const ItemChild& child) {
        children.push_back(child);
        return true;
    };
    EXPECT_TRUE(aacForEachItemChild(bytes.cache(), 0, static_cast<uint32_t>(item.size()), collect));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].type, fourCharCode("mean"));
    EXPECT_EQ(children[0].body, 8u + 12);
    EXPECT_EQ(children[0].length, 16u);  // "com.apple.iTunes"
    EXPECT_EQ(children[1].type, fourCharCode("name"));
    EXPECT_EQ(children[2].type, fourCharCode("data"));
    EXPECT_EQ(children[2].valueType, kUTF8Value);
    EXPECT_EQ(children[2].length, 2u);
    EXPECT_EQ(textOf(aacChildText(bytes.cache(), children[2], 100)), "FR");
    // Nothing of the next item is taken for a child, whatever size the caller gives.
    children.clear();
    EXPECT_FALSE(aacForEachItemChild(bytes.cache(), 0, static_cast<uint32_t>(item.size()) - 1, collect));
    EXPECT_EQ(children.size(), 2u);
    children.clear();
    EXPECT_FALSE(aacForEachItemChild(bytes.cache(), 0, 7, collect));
    EXPECT_TRUE(children.empty());
}

TEST(ClaimedSizes, AreNotAllocated)
{
    const Bytes huge = ByteWriter().be32(0xFFFFFFF0);
    const std::vector<std::pair<std::string, Bytes>> items = {
        {"text value", ByteWriter().be32(32).text(sign("nam")).bytes(huge).text("data").fill(16)},
        {"text item", ByteWriter().bytes(huge).text(sign("nam")).be32(24).text("data").fill(16)},
        {"picture item", ByteWriter().bytes(huge).text("covr").be32(24).text("data").fill(16)},
        {"second picture",
            ByteWriter()
                .be32(8 + 24 + 16)
                .text("covr")
                .bytes(atom("data", ByteWriter().be32(kJPEGValue).be32(0).bytes(fakeJPEG(8, 0x11))))
                .bytes(huge)
                .text("data")
                .fill(8)},
        {"freeform value",
            ByteWriter()
                .be32(8 + 12 + 16)
                .text("----")
                .bytes(atom("name", ByteWriter().be32(0).text("ISRC")))
                .bytes(huge)
                .text("data")
                .fill(8)},
    };
    for (const auto& [name, claim] : items) {
        SCOPED_TRACE(name);
        const Bytes file = concat({taggedFile({claim, textItem(sign("ART"), "B")}), mdat(20000)});
        MemoryFiles files;
        const NMBStringRef path = files.add("claims.m4a", file);
        audioRecord record;
        const AllocationWatch watch;
        EXPECT_TRUE(aacGetFileInfo(path, &record, amdReadRequest{.allTags = true}));
        EXPECT_LE(watch.largest(), file.size());
        EXPECT_TRUE(record.title.isNull());
        // Only the picture before the claim is kept.
        EXPECT_EQ(record.cover.bytes.has_value(), name == "second picture");
    }
}

TEST(TextValue, PastTheFileIsAFailedReadThatStoresNothing)
{
    CachedBytes bytes(ByteWriter()
                          .be32(0xFFFFFFF0)  // item size
                          .text(sign("nam"))
                          .be32(16 + (1 << 20))  // 'data' size: a value of 1 MiB
                          .text("data")
                          .be32(kUTF8Value)
                          .be32(0)  // locale
                          .text("short"));
    NMBStringRef field = NMBStringFromLiteral("old");
    const AllocationWatch watch;
    EXPECT_NE(aacReadQuickTimeToNMBStringRef(bytes.cache(), 0, &field), noErr);
    EXPECT_LT(watch.largest(), size_t{1000});
    EXPECT_EQ(textOf(field), "old");
}

TEST(TextValue, JoinsWhatTheFieldHolds)
{
    CachedBytes bytes(textItem(sign("nam"), "new"));
    NMBStringRef field = NMBStringFromLiteral("old");
    EXPECT_EQ(aacReadQuickTimeToNMBStringRef(bytes.cache(), 0, &field), noErr);
    EXPECT_EQ(textOf(field), "old new");
}

}  // namespace
