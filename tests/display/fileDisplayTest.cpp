#include "display/fileDisplay.h"
#include "display/statusPage.h"

#include "foundation/applicationIdentifier.h"
#include "support/caseNames.h"
#include "support/pictureBytes.h"
#include "support/tempFiles.h"
#include "support/testEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pictureBytes;

std::string utf8(const NMBStringRef& s) { return NMBStringCopyUTF8Text(s); }
NMBStringRef text(std::string_view s) { return NMBStringFromLiteral(s); }

const NMBStringRef kPath = text("/Music/Song.mp3");

FileDisplayTexts shown(const audioRecord& record)
{
    return fileDisplayTexts(kPath, 4000, amdFileTypeMP3, true, record);
}

audioRecord fullRecord()
{
    audioRecord record;
    record.durationSeconds = 61;
    record.bitRate = 128;
    record.sampleRate = 44100;
    record.channelMode = 1;
    record.tagKind = 3;
    record.year = 2004;
    record.track = 3;
    record.trackCount = 12;
    record.disc = 1;
    record.discCount = 2;
    record.albumArtist = text("Various");
    record.title = text("Caf\u00E9 Noir");
    record.artist = text("Zo\u00EB M\u00FCller");
    record.album = text("\u00C9t\u00E9 \u00E0 Paris");
    record.composer = text("J\u00FCrgen \u00C5berg");
    record.comment = text("Enregistr\u00E9");
    record.genreText = text("Rock");
    record.lyrics = text("La la la\nCaf\u00E9 noir");
    record.encoder = text("Fixture Encoder");
    record.cover.bytes = baselineJpeg(64, 48);
    record.cover.format = fourCharCode("JPEG");
    return record;
}

// The fields that a file without readable metadata shows empty: the window's fourteen, then the
// album artist and the disc.
std::vector<std::string> clearedFields(const FileDisplayTexts& t)
{
    return {utf8(t.duration), utf8(t.bitrateEtc), utf8(t.songTitle), utf8(t.artist), utf8(t.album), utf8(t.year),
        utf8(t.composer), utf8(t.encoderApp), utf8(t.genre), utf8(t.comment), utf8(t.trackNumber), utf8(t.channels),
        utf8(t.coverArtDetails), utf8(t.tagVersion), utf8(t.albumArtist), utf8(t.disc)};
}

TEST(FileDisplay, SuccessfulReadShowsEveryField)
{
    const FileDisplayTexts t = shown(fullRecord());
    EXPECT_EQ(utf8(t.fileName), "Song.mp3");
    EXPECT_EQ(utf8(t.windowTitle), "Tunewell - Song.mp3");
    EXPECT_EQ(utf8(t.fileSize), "3.9 KB");
    EXPECT_EQ(utf8(t.duration), "1:01");
    EXPECT_EQ(utf8(t.bitrateEtc), "128 kbps  44.1 kHz");
    EXPECT_EQ(utf8(t.channels), " Joint Stereo");
    EXPECT_EQ(utf8(t.tagVersion), "ID3v2.3");
    EXPECT_EQ(utf8(t.songTitle), "Caf\u00E9 Noir");
    EXPECT_EQ(utf8(t.artist), "Zo\u00EB M\u00FCller");
    EXPECT_EQ(utf8(t.album), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(utf8(t.year), "2004");
    EXPECT_EQ(utf8(t.composer), "J\u00FCrgen \u00C5berg");
    EXPECT_EQ(utf8(t.encoderApp), "Fixture Encoder");
    EXPECT_EQ(utf8(t.genre), "Rock");
    EXPECT_EQ(utf8(t.comment), "Enregistr\u00E9");
    EXPECT_EQ(utf8(t.trackNumber), "3 of 12");
    EXPECT_EQ(utf8(t.albumArtist), "Various");
    EXPECT_EQ(utf8(t.disc), "1 of 2");
    EXPECT_EQ(utf8(t.coverArtDetails), "64 x 48, " + std::to_string(baselineJpeg(64, 48).size()) + " bytes");
    EXPECT_TRUE(t.coverArtShown);
    EXPECT_EQ(utf8(t.lyricsText), "La la la\nCaf\u00E9 noir");
    EXPECT_TRUE(t.lyricsEnabled);
}

TEST(FileDisplay, AKeptHeadShowsThePicturesFullSize)
{
    audioRecord record = fullRecord();
    record.cover.size = 250000;  // the reader kept the first bytes only
    EXPECT_EQ(utf8(shown(record).coverArtDetails), "64 x 48, 250000 bytes");
}

TEST(FileDisplay, UntaggedFileShowsStreamDataAndEmptyTagFields)
{
    audioRecord record;
    record.durationSeconds = 2;
    record.bitRate = 64;
    record.sampleRate = 22050;
    record.channelMode = 3;
    const FileDisplayTexts t = shown(record);
    EXPECT_EQ(utf8(t.duration), "0:02");
    EXPECT_EQ(utf8(t.bitrateEtc), "64 kbps  22.0 kHz");
    EXPECT_EQ(utf8(t.channels), "Mono");
    for (const NMBStringRef* field : {&t.songTitle, &t.artist, &t.album, &t.year, &t.composer, &t.encoderApp, &t.genre,
             &t.comment, &t.trackNumber, &t.tagVersion, &t.coverArtDetails}) {
        EXPECT_FALSE(field->isNull());
        EXPECT_EQ(utf8(*field), "");
    }
    EXPECT_EQ(utf8(t.lyricsText), " ");
    EXPECT_FALSE(t.lyricsEnabled);
    EXPECT_FALSE(t.coverArtShown);
}

// A path that is not of an accepted type, and one whose read failed: the record is not shown,
// even where it holds texts.
struct ReadStateCase {
    std::string name;
    int16_t fileType;
    bool metadataRead;
};

class UnreadFile : public ::testing::TestWithParam<ReadStateCase> { };

TEST_P(UnreadFile, ShowsOnlyNameAndSize)
{
    const ReadStateCase& c = GetParam();
    const FileDisplayTexts t = fileDisplayTexts(kPath, 1536, c.fileType, c.metadataRead, fullRecord());
    EXPECT_EQ(utf8(t.fileName), "Song.mp3");
    EXPECT_EQ(utf8(t.windowTitle), "Tunewell - Song.mp3");
    EXPECT_EQ(utf8(t.fileSize), "1.5 KB");
    EXPECT_EQ(clearedFields(t), std::vector<std::string>(16, ""));
    EXPECT_EQ(utf8(t.lyricsText), " ");
    EXPECT_FALSE(t.lyricsEnabled);
    EXPECT_FALSE(t.coverArtShown);
}

INSTANTIATE_TEST_SUITE_P(States, UnreadFile,
    ::testing::Values(ReadStateCase{"TypeNotAccepted", amdFileTypeNone, true},
        ReadStateCase{"TypeNotAcceptedNotRead", amdFileTypeNone, false}, ReadStateCase{"TypeOutOfRange", 100, true},
        ReadStateCase{"ReadFailedMp3", amdFileTypeMP3, false}, ReadStateCase{"ReadFailedAiff", amdFileTypeAIFF, false}),
    caseName<ReadStateCase>);

TEST(FileDisplay, TwitterButtonFollowsTheRecordEvenAfterAFailedRead)
{
    const FileDisplayTexts t = fileDisplayTexts(kPath, 1536, amdFileTypeMP3, false, fullRecord());
    EXPECT_EQ(utf8(t.songTitle), "");
}

struct NameCase {
    const char* path;
    const char* name;
};

TEST(FileDisplay, NameIsTheLastPathComponent)
{
    const NameCase cases[] = {{"/Music/Song.mp3", "Song.mp3"}, {"/Music/Album/", "Album"}, {"/Music/Album//", "Album"},
        {"Song.mp3", "Song.mp3"}, {"/", "/"}, {"", ""}, {"/Music/Caf\u00E9 Noir.m4a", "Caf\u00E9 Noir.m4a"}};
    for (const NameCase& c : cases) {
        const FileDisplayTexts t = fileDisplayTexts(text(c.path), std::nullopt, amdFileTypeNone, false, audioRecord());
        EXPECT_EQ(utf8(t.fileName), c.name) << c.path;
        EXPECT_EQ(utf8(t.windowTitle), std::string("Tunewell - ") + c.name) << c.path;
    }
    const FileDisplayTexts none = fileDisplayTexts(NMBStringRef(), std::nullopt, amdFileTypeNone, false, audioRecord());
    EXPECT_FALSE(none.fileName.isNull());
    EXPECT_EQ(utf8(none.windowTitle), "Tunewell - ");
}

TEST(FileDisplay, FolderShowsItsNameNotApplicableSizeAndEmptyFields)
{
    const FileDisplayTexts t =
        fileDisplayTexts(text("/Users/me/Music/Best Of/"), std::nullopt, amdFileTypeNone, false, audioRecord());
    EXPECT_EQ(utf8(t.fileName), "Best Of");
    EXPECT_EQ(utf8(t.windowTitle), "Tunewell - Best Of");
    EXPECT_EQ(utf8(t.fileSize), "n.a.");
    EXPECT_EQ(clearedFields(t), std::vector<std::string>(16, ""));
    EXPECT_EQ(utf8(t.lyricsText), " ");
    EXPECT_FALSE(t.lyricsEnabled);
}

TEST(FileDisplay, SizeOfARegularFileEvenWhenItsMetadataIsNotRead)
{
    EXPECT_EQ(utf8(fileDisplayTexts(kPath, 0, amdFileTypeNone, false, audioRecord()).fileSize), "0.0 KB");
    EXPECT_EQ(utf8(fileDisplayTexts(kPath, 1049600, amdFileTypeMP3, false, audioRecord()).fileSize), "1.0 MB");
    EXPECT_EQ(utf8(fileDisplayTexts(kPath, std::nullopt, amdFileTypeMP3, true, audioRecord()).fileSize), "n.a.");
}

struct BitrateCase {
    std::string name;
    uint32_t bitRate;
    uint8_t hasVBR;
    uint32_t samplingRate;
    const char* expected;
    uint16_t bitsPerSample = 0;
    uint8_t coding = amdCodingPlain;
};

class BitrateText : public ::testing::TestWithParam<BitrateCase> { };

TEST_P(BitrateText, ByRateAndVbrMark)
{
    const BitrateCase& c = GetParam();
    audioRecord record;
    record.bitRate = c.bitRate;
    record.isVbr = c.hasVBR;
    record.sampleRate = c.samplingRate;
    record.bitsPerSample = c.bitsPerSample;
    record.coding = c.coding;
    EXPECT_EQ(utf8(shown(record).bitrateEtc), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitrateText,
    ::testing::Values(BitrateCase{"Vbr", 128, 1, 44100, "128 kbps (VBR)  44.1 kHz"},
        BitrateCase{"Cbr", 128, 0, 44100, "128 kbps  44.1 kHz"},
        BitrateCase{"AnyNonZeroVbrFlag", 93, 7, 44100, "93 kbps (VBR)  44.1 kHz"},
        BitrateCase{"NoBitrate", 0, 0, 48000, "48.0 kHz"},
        BitrateCase{"NoBitrateVbrFlagIgnored", 0, 1, 48000, "48.0 kHz"}, BitrateCase{"Nothing", 0, 0, 0, ""},
        BitrateCase{"NoRateKeepsTheBlanks", 128, 0, 0, "128 kbps  "},
        BitrateCase{"NoRateKeepsTheBlanksVbr", 128, 1, 0, "128 kbps (VBR)  "},
        BitrateCase{"LowRate", 8, 0, 8000, "8 kbps  8.0 kHz"},
        BitrateCase{"LargeRateIsGrouped", 2304, 0, 1536000, "2304 kbps  1,536.0 kHz"},
        BitrateCase{"LargestBitrate", UINT32_MAX, 0, 44100, "4294967295 kbps  44.1 kHz"},
        BitrateCase{"LosslessBitDepth", 0, 0, 44100, "44.1 kHz, 16-bit", 16},
        BitrateCase{"LosslessWithBitrate", 1411, 0, 96000, "1411 kbps  96.0 kHz, 24-bit", 24},
        BitrateCase{"BitDepthWithoutRate", 0, 0, 0, "8-bit", 8},
        // DSD names its rate by the multiple of 44.1 kHz; its one bit goes without saying.
        BitrateCase{"Dsd64", 5645, 0, 2822400, "5645 kbps  DSD64 (2.8224 MHz)", 1, amdCodingDsd},
        BitrateCase{"Dsd256", 0, 0, 11289600, "DSD256 (11.2896 MHz)", 1, amdCodingDsd},
        BitrateCase{"DsdOfTheFortyEightKiloHertzFamily", 0, 0, 3072000, "3.072 MHz", 1, amdCodingDsd},
        BitrateCase{"Dst", 2890, 0, 2822400, "2890 kbps (DST)  DSD64 (2.8224 MHz)", 1, amdCodingDst},
        BitrateCase{"HybridWavPack", 320, 0, 44100, "320 kbps (hybrid)  44.1 kHz, 16-bit", 16, amdCodingHybrid}),
    caseName<BitrateCase>);

TEST(FileDisplay, ChannelModesAndCounts)
{
    struct ChannelCase {
        uint8_t mode;
        uint16_t count;
        const char* expected;
    };
    const ChannelCase cases[] = {{0, 0, "Stereo"}, {1, 0, " Joint Stereo"}, {2, 0, "Dual Mono"}, {3, 0, "Mono"},
        {4, 0, ""}, {kChannelModeUnknown, 0, ""},
        // The count shows only where no mode names the channels.
        {kChannelModeUnknown, 6, "6 channels"}, {kChannelModeUnknown, 1, "1 channel"}, {4, 3, "3 channels"},
        {kChannelModeMono, 1, "Mono"}, {kChannelModeStereo, 2, "Stereo"}, {kChannelModeStereo, 6, "Stereo"}};
    for (const ChannelCase& c : cases) {
        audioRecord record;
        record.channelMode = c.mode;
        record.channels = c.count;
        EXPECT_EQ(utf8(shown(record).channels), c.expected) << int{c.mode} << "/" << c.count;
    }
}

TEST(FileDisplay, TagVersions)
{
    const std::pair<uint16_t, const char*> cases[] = {{0, ""}, {1, "ID3v1"}, {2, "ID3v2.2"}, {3, "ID3v2.3"},
        {4, "ID3v2.4"}, {amdTagMP4, "MP4"}, {amdTagRiffInfo, "RIFF INFO"}, {amdTagAiffText, "AIFF text"},
        {amdTagVorbisComment, "Vorbis comment"}, {amdTagAPEv2, "APEv2"}, {100, ""}, {0xFFFF, ""}};
    for (const auto& [version, expected] : cases) {
        audioRecord record;
        record.tagKind = version;
        EXPECT_EQ(utf8(shown(record).tagVersion), expected) << version;
    }
}

// The disc is written as the track is.
TEST(FileDisplay, TrackAndDiscNumberAndCount)
{
    struct TrackCase {
        uint16_t track;
        uint16_t count;
        const char* expected;
    };
    const TrackCase cases[] = {
        {3, 12, "3 of 12"}, {3, 0, "3"}, {0, 12, ""}, {0, 0, ""}, {12, 3, "12 of 3"}, {65535, 65535, "65535 of 65535"}};
    for (const TrackCase& c : cases) {
        audioRecord record;
        record.track = c.track;
        record.trackCount = c.count;
        record.disc = c.track;
        record.discCount = c.count;
        EXPECT_EQ(utf8(shown(record).trackNumber), c.expected) << c.track << "/" << c.count;
        EXPECT_EQ(utf8(shown(record).disc), c.expected) << c.track << "/" << c.count;
    }
}

TEST(FileDisplay, YearInPlainDigits)
{
    const std::pair<uint16_t, const char*> cases[] = {{0, ""}, {2004, "2004"}, {1, "1"}, {65535, "65535"}};
    for (const auto& [year, expected] : cases) {
        audioRecord record;
        record.year = year;
        EXPECT_EQ(utf8(shown(record).year), expected) << year;
    }
}

TEST(FileDisplay, DurationText)
{
    const std::pair<uint32_t, const char*> cases[] = {{0, "0:00"}, {3600, "60:00"}, {3601, "1:00:01"}};
    for (const auto& [seconds, expected] : cases) {
        audioRecord record;
        record.durationSeconds = seconds;
        EXPECT_EQ(utf8(shown(record).duration), expected) << seconds;
    }
}

TEST(FileDisplay, Lyrics)
{
    audioRecord record;
    FileDisplayTexts t = shown(record);
    EXPECT_EQ(utf8(t.lyricsText), " ");
    EXPECT_FALSE(t.lyricsEnabled);

    record.lyrics = text("La la la");
    t = shown(record);
    EXPECT_EQ(utf8(t.lyricsText), "La la la");
    EXPECT_TRUE(t.lyricsEnabled);

    // An empty lyrics frame is still lyrics.
    record.lyrics = text("");
    t = shown(record);
    EXPECT_EQ(utf8(t.lyricsText), "");
    EXPECT_TRUE(t.lyricsEnabled);
}

// The Share button is enabled exactly when there is a status page to open.
TEST(FileDisplay, TwitterNeedsTitleAndArtist)
{
    struct TwitterCase {
        const char* title;  // nullptr for none
        const char* artist;
        bool expected;
    };
    const TwitterCase cases[] = {{"Blue Sky", "Salt & Sand", true}, {"Blue Sky", nullptr, false},
        {nullptr, "Salt & Sand", false}, {nullptr, nullptr, false}, {"", "", true}};
    for (const TwitterCase& c : cases) {
        audioRecord record;
        if (c.title) record.title = text(c.title);
        if (c.artist) record.artist = text(c.artist);
        EXPECT_EQ(!listeningStatusURL(record, "twitter.com").isNull(), c.expected)
            << (c.title ? c.title : "(none)") << " / " << (c.artist ? c.artist : "(none)");
    }
}

struct CoverCase {
    std::string name;
    Bytes picture;
};

class CoverDetails : public ::testing::TestWithParam<CoverCase> { };

// A 500 x 500 picture stored in 48213 bytes, whatever its kind.
TEST_P(CoverDetails, PixelSizeAndByteCount)
{
    audioRecord record;
    record.cover.bytes = paddedTo(GetParam().picture, 48213);
    const FileDisplayTexts t = shown(record);
    EXPECT_EQ(utf8(t.coverArtDetails), "500 x 500, 48213 bytes");
    EXPECT_TRUE(t.coverArtShown);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CoverDetails,
    ::testing::Values(CoverCase{"Jpeg", baselineJpeg(500, 500)}, CoverCase{"Png", png(500, 500)},
        CoverCase{"Bmp", bmpInfo(500, 500)}, CoverCase{"BmpTopDown", bmpInfo(500, -500)},
        CoverCase{"BmpCore", bmpCore(500, 500)}),
    caseName<CoverCase>);

TEST(FileDisplay, CoverThatIsNoPictureShowsNoDetails)
{
    const Handle blocks[] = {Handle(), Handle(Bytes()), Handle(Bytes(48213, 0xAB)),
        Handle(paddedTo(ByteWriter().text("GIF89a").le16(500).le16(500), 48213)),
        Handle(cutTo(baselineJpeg(500, 500), 20))};
    for (const Handle& block : blocks) {
        audioRecord record;
        record.cover.bytes = block;
        const FileDisplayTexts t = shown(record);
        EXPECT_EQ(utf8(t.coverArtDetails), "");
        EXPECT_FALSE(t.coverArtShown);
    }
}

TEST(FileDisplay, CoverOfTheJpegFixture)
{
    const Bytes file = readWholeFile(fixturePath("apic-jpeg-front-cover.mp3"));
    ASSERT_GE(file.size(), 747u + 392u);
    audioRecord record;
    record.cover.bytes = Bytes(file.begin() + 747, file.begin() + 747 + 392);
    EXPECT_EQ(utf8(shown(record).coverArtDetails), "64 x 48, 392 bytes");
}

TEST(FileDisplay, FieldsInWindowOrderWithTheirLabels)
{
    const FileDisplayTexts t = shown(fullRecord());
    const std::vector<DisplayField> fields = displayFieldsInWindowOrder(t);
    using enum DisplayFieldId;
    const std::tuple<DisplayFieldId, const char*, const NMBStringRef*> expected[] = {{name, "Name", &t.fileName},
        {size, "Size", &t.fileSize}, {duration, "Duration", &t.duration}, {bitrate, "Bitrate", &t.bitrateEtc},
        {channels, "Channels", &t.channels}, {tag, "Tag", &t.tagVersion}, {title, "Title", &t.songTitle},
        {artist, "Artist", &t.artist}, {album, "Album", &t.album}, {albumArtist, "Album artist", &t.albumArtist},
        {year, "Year", &t.year}, {composer, "Composer", &t.composer}, {encoder, "Encoder", &t.encoderApp},
        {genre, "Genre", &t.genre}, {comment, "Comment", &t.comment}, {track, "Track", &t.trackNumber},
        {disc, "Disc", &t.disc}, {cover, "Cover", &t.coverArtDetails}, {codec, "Codec", &t.codec},
        {replayGain, "ReplayGain", &t.replayGain}, {rating, "Rating", &t.rating},
        {playCount, "Play count", &t.playCount}, {bpm, "BPM", &t.bpm}, {label, "Label", &t.label},
        {isrc, "ISRC", &t.isrc}, {lyrics, "Lyrics", &t.lyricsText}};
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& [id, label, text] = expected[i];
        EXPECT_EQ(fields[i].id, id) << label;
        EXPECT_EQ(fields[i].label, label);
        EXPECT_EQ(utf8(fields[i].text), utf8(*text)) << label;
        EXPECT_EQ(&displayFieldText(t, id), text) << label;
    }
}

}  // namespace

// The words between the numbers follow the string tables, as the size units do.
TEST(FileDisplay, WordsBetweenTheNumbersFollowTheLocalization)
{
    struct Case {
        const char* localization;
        const char* track;
        const char* channels;
        const char* cover;
        const char* replayGain;
        const char* rating;
    };
    for (const Case& c : {Case{"en", "3 of 12", "6 channels", "500 x 500, 48213 bytes", "\u22126.2 dB track", "4 of 5"},
             Case{"de", "3 von 12", "6 Kan\u00E4le", "500 x 500, 48213 Bytes", "\u22126.2 dB Titel", "4 von 5"}}) {
        SCOPED_TRACE(c.localization);
        initStringBundleWithLocalization(NMBStringFromLiteral(kTunewellApplicationIdentifier), c.localization);
        audioRecord record = fullRecord();
        record.channelMode = kChannelModeUnknown;
        record.channels = 6;
        record.cover.bytes = paddedTo(png(500, 500), 48213);
        record.extras.replayGain.trackGainDb = -6.2;
        record.extras.rating = 80;
        const FileDisplayTexts t = shown(record);
        EXPECT_EQ(utf8(t.trackNumber), c.track);
        EXPECT_EQ(utf8(t.channels), c.channels);
        EXPECT_EQ(utf8(t.coverArtDetails), c.cover);
        EXPECT_EQ(utf8(t.replayGain), c.replayGain);
        EXPECT_EQ(utf8(t.ratingSpoken), c.rating);
    }
    useDefaultTestLocalization();
}

namespace {

// The rows beyond the basic ones, each from what the record holds; a row is empty when the file
// does not have its field.
struct ExtraRowCase {
    const char* name;
    void (*fill)(recordExtras&);
    const char* codec;
    const char* replayGain;
    const char* rating;
    const char* ratingSpoken;
    const char* playCount;
    const char* bpm;
};

void PrintTo(const ExtraRowCase& c, std::ostream* out) { *out << c.name; }

class ExtraRows : public ::testing::TestWithParam<ExtraRowCase> { };

TEST_P(ExtraRows, ShowWhatTheFileHas)
{
    const ExtraRowCase& c = GetParam();
    audioRecord record = fullRecord();
    c.fill(record.extras);
    const FileDisplayTexts t = shown(record);
    EXPECT_EQ(utf8(t.codec), c.codec);
    EXPECT_EQ(utf8(t.replayGain), c.replayGain);
    EXPECT_EQ(utf8(t.rating), c.rating);
    EXPECT_EQ(utf8(t.ratingSpoken), c.ratingSpoken);
    EXPECT_EQ(utf8(t.playCount), c.playCount);
    EXPECT_EQ(utf8(t.bpm), c.bpm);
}

constexpr const char* kNoStars = "\u2606\u2606\u2606\u2606\u2606";

INSTANTIATE_TEST_SUITE_P(Rows, ExtraRows,
    ::testing::Values(ExtraRowCase{"Nothing", [](recordExtras&) {}, "", "", "", "", "", ""},
        ExtraRowCase{
            "Codec", [](recordExtras& x) { x.codec = amdCodecMonkeysAudio; }, "Monkey's Audio", "", "", "", "", ""},
        ExtraRowCase{"TrackAndAlbumGain",
            [](recordExtras& x) {
                x.replayGain.trackGainDb = -6.24;
                x.replayGain.albumGainDb = -7;
            },
            "", "\u22126.2 dB track, \u22127.0 dB album", "", "", "", ""},
        ExtraRowCase{"PositiveGainHasAPlus", [](recordExtras& x) { x.replayGain.albumGainDb = 1.25; }, "",
            "+1.3 dB album", "", "", "", ""},
        ExtraRowCase{"HalvesRoundAwayFromZero", [](recordExtras& x) { x.replayGain.trackGainDb = -6.25; }, "",
            "\u22126.3 dB track", "", "", "", ""},
        ExtraRowCase{"GainThatRoundsToZeroHasNoSign", [](recordExtras& x) { x.replayGain.trackGainDb = -0.04; }, "",
            "0.0 dB track", "", "", "", ""},
        ExtraRowCase{
            "PeaksAloneShowNoGain", [](recordExtras& x) { x.replayGain.trackPeak = 0.9; }, "", "", "", "", "", ""},
        ExtraRowCase{"R128WhenNoOtherGain",
            [](recordExtras& x) {
                x.replayGain.r128TrackGainDb = -1.5;
                x.replayGain.r128AlbumGainDb = 2;
            },
            "", "\u22121.5 dB track (R128), +2.0 dB album (R128)", "", "", "", ""},
        ExtraRowCase{"OtherGainsBeforeR128",
            [](recordExtras& x) {
                x.replayGain.trackGainDb = -3;
                x.replayGain.r128TrackGainDb = -1.5;
            },
            "", "\u22123.0 dB track", "", "", "", ""},
        ExtraRowCase{"RatingZero", [](recordExtras& x) { x.rating = 0; }, "", "", kNoStars, "0 of 5", "", ""},
        ExtraRowCase{"RatingOneIsAStarBegun", [](recordExtras& x) { x.rating = 1; }, "", "",
            "\u2605\u2606\u2606\u2606\u2606", "1 of 5", "", ""},
        ExtraRowCase{"RatingOfOneStar", [](recordExtras& x) { x.rating = 20; }, "", "",
            "\u2605\u2606\u2606\u2606\u2606", "1 of 5", "", ""},
        // ID3's 64 of 255 is two stars in the players that write it.
        ExtraRowCase{"RatingPopm64", [](recordExtras& x) { x.rating = 25; }, "", "", "\u2605\u2605\u2606\u2606\u2606",
            "2 of 5", "", ""},
        ExtraRowCase{"RatingPopm196", [](recordExtras& x) { x.rating = 77; }, "", "", "\u2605\u2605\u2605\u2605\u2606",
            "4 of 5", "", ""},
        ExtraRowCase{"RatingFull", [](recordExtras& x) { x.rating = 100; }, "", "", "\u2605\u2605\u2605\u2605\u2605",
            "5 of 5", "", ""},
        ExtraRowCase{"RatingBeyondTheScale", [](recordExtras& x) { x.rating = 255; }, "", "",
            "\u2605\u2605\u2605\u2605\u2605", "5 of 5", "", ""},
        ExtraRowCase{"PlayCountZero", [](recordExtras& x) { x.playCount = 0; }, "", "", "", "", "0", ""},
        ExtraRowCase{"PlayCountLarge", [](recordExtras& x) { x.playCount = UINT64_MAX; }, "", "", "", "",
            "18446744073709551615", ""},
        ExtraRowCase{"WholeBpm", [](recordExtras& x) { x.bpm = 120; }, "", "", "", "", "", "120"},
        ExtraRowCase{"FractionalBpm", [](recordExtras& x) { x.bpm = 128.456; }, "", "", "", "", "", "128.46"},
        ExtraRowCase{"BpmOfNoNumber", [](recordExtras& x) { x.bpm = -1; }, "", "", "", "", "", ""}),
    caseName<ExtraRowCase>);

TEST(FileDisplay, LabelAndIsrcAsTheFileHasThem)
{
    audioRecord record = fullRecord();
    record.extras.label = text("Caf\u00E9 Records");
    record.extras.isrc = text("GBAYE0601498");
    const FileDisplayTexts t = shown(record);
    EXPECT_EQ(utf8(displayFieldText(t, DisplayFieldId::label)), "Caf\u00E9 Records");
    EXPECT_EQ(utf8(displayFieldText(t, DisplayFieldId::isrc)), "GBAYE0601498");
    EXPECT_EQ(utf8(shown(fullRecord()).label), "");
}

// A failed read shows none of the rows, whatever the record held.
TEST(FileDisplay, AFailedReadShowsNoExtraRow)
{
    audioRecord record = fullRecord();
    record.extras.codec = amdCodecMP3;
    record.extras.rating = 60;
    record.extras.label = text("Label");
    const FileDisplayTexts t = fileDisplayTexts(kPath, 4000, amdFileTypeMP3, false, record);
    for (const NMBStringRef* row : {&t.codec, &t.rating, &t.ratingSpoken, &t.label, &t.replayGain, &t.bpm})
        EXPECT_EQ(utf8(*row), "");
}

}  // namespace
