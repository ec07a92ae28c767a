#include "metadata/mp4/aacTags.h"
#include "foundation/byteOrder.h"
#include "metadata/tags/pictures.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string_view>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- Real files

struct FixtureCase {
    std::string name;
    std::string file;
    uint32_t seconds;
    uint32_t kbps;
    uint32_t samplingRate;
    uint8_t channelMode;
    std::optional<std::string> title, artist, album, composer, comment, lyrics, encoder, genreName;
    int16_t genre;
    uint16_t year, track, amount;
    uint32_t coverType;
    size_t coverBytes;
    std::optional<uint16_t> tagVersion = std::nullopt;  // MP4 when the file has a title
};

const std::string kLyrics = "La la la\nCaf\u00E9 noir, sans sucre";

std::vector<FixtureCase> fixtureCases()
{
    return {
        {"MovieAfterMediaData", "moov-after-mdat.m4a", 2, 64, 44100, kStereo, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
            "\u0141\u00F3d\u017A Nights", "J\u00FCrgen \u00C5berg", "Enregistr\u00E9 \u00E0 Montr\u00E9al", kLyrics,
            "Fixture Encoder", "Rock", 0, 2021, 3, 12, 0, 0},
        {"MovieFirst", "moov-first.m4a", 2, 64, 44100, kStereo, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
            "\u0141\u00F3d\u017A Nights", "J\u00FCrgen \u00C5berg", "Enregistr\u00E9 \u00E0 Montr\u00E9al", kLyrics,
            "Fixture Encoder", "Rock", 18, 2021, 3, 12, fourCharCode("JPEG"), 392},
        {"MonoUntagged", "aac-mono-22050-untagged.m4a", 2, 32, 22050, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Audiobook", "audiobook.m4b", 3, 32, 22050, kMono, "Le Livre", "Zo\u00EB M\u00FCller", "Le Livre",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Audiobook", 0, 2021, 1, 1, 0, 0},
        // 4379 bytes of 'mdat' over 1 s are 34.2 kbit/s, raised to 40; the 13886-byte cover before
        // them is no sound.
        {"MovieFirstWithABigCover", "moov-first-big-cover.m4a", 1, 40, 22050, kMono, "Caf\u00E9 Noir", std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0,
            fourCharCode("JPEG"), 13886},
        {"NoItemList", "aac-no-item-list.m4a", 1, 40, 22050, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"AppleLossless96000", "alac-96000-mono.m4a", 1, 8, 96000, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Flac", "flac-8000-mono.m4a", 1, 40, 8000, kMono, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Opus", "opus-48000-stereo.m4a", 1, 40, 48000, kStereo, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        // mvhd 1005/1000 and 8088 bytes of 'mdat': 62.9 k units, raised to 64; 'dac3' says mono.
        {"Ac3", "ac3-44100-mono.m4a", 1, 64, 44100, kMono, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        // mvhd 1019/1000 and 12296 bytes of 'mdat': 94.3 k units, raised to 96.
        {"EnhancedAc3", "eac3-48000-stereo.m4a", 1, 96, 48000, kStereo, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        // 23 frames of 1024 samples at 22050 Hz: 1.068 s; 4532 bytes over it are 33.9 kbit/s.
        {"Adts", "adts-22050-mono.aac", 1, 34, 22050, kMono, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"AdtsBehindAnId3v24Tag", "adts-id3v2-22050-mono.aac", 1, 34, 22050, kMono, "Caf\u00E9 Noir",
            "Zo\u00EB M\u00FCller", "\u00C9t\u00E9 \u00E0 Paris", std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, amdTagID3v24},
    };
}

class RealFile : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(RealFile, ReadsAsMade)
{
    const FixtureCase& c = GetParam();
    audioRecord record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath(c.file)), &record));
    EXPECT_EQ(record.durationSeconds, c.seconds);
    EXPECT_EQ(record.bitRate, c.kbps);
    EXPECT_EQ(record.sampleRate, c.samplingRate);
    EXPECT_EQ(record.channelMode, c.channelMode);
    EXPECT_EQ(textOf(record.title), c.title);
    EXPECT_EQ(textOf(record.artist), c.artist);
    EXPECT_EQ(textOf(record.album), c.album);
    EXPECT_EQ(textOf(record.composer), c.composer);
    EXPECT_EQ(textOf(record.comment), c.comment);
    EXPECT_EQ(textOf(record.lyrics), c.lyrics);
    EXPECT_EQ(textOf(record.encoder), c.encoder);
    EXPECT_EQ(textOf(record.genreText), c.genreName);
    EXPECT_EQ(record.genreNumber, c.genre);
    EXPECT_EQ(record.year, c.year);
    EXPECT_EQ(record.track, c.track);
    EXPECT_EQ(record.trackCount, c.amount);
    EXPECT_EQ(record.tagKind, c.tagVersion.value_or(c.title ? amdTagMP4 : amdTagNone));
    EXPECT_EQ(record.cover.format, c.coverType);
    EXPECT_EQ(GetHandleSize(record.cover.bytes), c.coverBytes);
    if (c.coverBytes != 0) {
        // The picture starts at its start-of-image marker.
        ASSERT_TRUE(record.cover.bytes.has_value());
        EXPECT_EQ((*record.cover.bytes)[0], 0xFF);
        EXPECT_EQ((*record.cover.bytes)[1], 0xD8);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFile, ::testing::ValuesIn(fixtureCases()), caseName<FixtureCase>);

// A fixture's name without its suffix and the characters a test name cannot hold.
std::string caseNameOfFile(const std::string& file)
{
    std::string name;
    for (const char c : file) {
        if (c == '.') break;
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
    }
    return name;
}

// What newer readers give beside the specified fields, from the bytes of the same files.
struct DetailCase {
    std::string file;
    uint64_t milliseconds;  // the sound track's media header, or every ADTS frame
    uint16_t channels;
    uint16_t bitsPerSample;
    uint16_t disc = 0;
    uint16_t discs = 0;
};

std::vector<DetailCase> detailCases()
{
    return {
        {"moov-after-mdat.m4a", 2023, 2, 0},  // mdhd 89224 / 44100
        {"moov-first.m4a", 2023, 2, 0, 1, 2},
        {"aac-mono-22050-untagged.m4a", 2046, 1, 0},  // 45124 / 22050; the entry says 2 channels
        {"audiobook.m4b", 3046, 1, 0},
        {"moov-first-big-cover.m4a", 1046, 1, 0},
        {"aac-no-item-list.m4a", 1046, 1, 0},
        {"alac-96000-mono.m4a", 1000, 1, 16},
        {"flac-8000-mono.m4a", 1000, 1, 16},
        {"opus-48000-stereo.m4a", 1006, 2, 0},
        {"ac3-44100-mono.m4a", 1010, 1, 0},
        {"eac3-48000-stereo.m4a", 1024, 2, 0},
        {"adts-22050-mono.aac", 1068, 1, 0},  // 23 frames of 1024 samples at 22050 Hz
        {"adts-id3v2-22050-mono.aac", 1068, 1, 0},
    };
}

class RealFileDetails : public ::testing::TestWithParam<DetailCase> { };

TEST_P(RealFileDetails, ReadAsMade)
{
    const DetailCase& c = GetParam();
    audioRecord record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath(c.file)), &record));
    EXPECT_EQ(record.durationMs, c.milliseconds);
    EXPECT_EQ(record.channels, c.channels);
    EXPECT_EQ(record.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(record.disc, c.disc);
    EXPECT_EQ(record.discCount, c.discs);
    EXPECT_TRUE(record.albumArtist.isNull());  // none of them has one
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFileDetails, ::testing::ValuesIn(detailCases()),
    [](const ::testing::TestParamInfo<DetailCase>& row) { return caseNameOfFile(row.param.file); });

TEST(ProtectedType, IsReadLikeAnyOther)
{
    const NMBStringRef path = pathRef(fixturePath("moov-first.m4a"));
    audioRecord plain, protectedFile;
    int16_t plainType = amdFileTypeAAC;
    int16_t protectedType = amdFileTypeProtectedAAC;
    ASSERT_EQ(amdGetAudioMetaDataForFileOfType(path, &plainType, &plain), 0);
    ASSERT_EQ(amdGetAudioMetaDataForFileOfType(path, &protectedType, &protectedFile), 0);
    // Only the name tells them apart: the read keeps each type.
    EXPECT_EQ(plainType, amdFileTypeAAC);
    EXPECT_EQ(protectedType, amdFileTypeProtectedAAC);
    EXPECT_EQ(protectedFile.durationSeconds, plain.durationSeconds);
    EXPECT_EQ(protectedFile.bitRate, plain.bitRate);
    EXPECT_EQ(protectedFile.title, plain.title);
    EXPECT_EQ(protectedFile.cover.bytes, plain.cover.bytes);
}

// Nero's chapter list ahead of 'meta' in the user data, as some audiobook tools write it: the
// audiobook with its two children swapped reads as the file itself.
TEST(ChapterList, BeforeTheMetadataChangesNothing)
{
    const Bytes book = readWholeFile(fixturePath("audiobook.m4b"));
    const std::string_view bytes(reinterpret_cast<const char*>(book.data()), book.size());
    const size_t udta = bytes.rfind("udta") - 4;
    const size_t meta = udta + 8;
    ASSERT_EQ(bytes.substr(meta + 4, 4), "meta");
    const size_t chpl = meta + bigEndian32(book.data() + meta);
    ASSERT_EQ(bytes.substr(chpl + 4, 4), "chpl");
    const size_t end = chpl + bigEndian32(book.data() + chpl);
    ASSERT_EQ(end, udta + bigEndian32(book.data() + udta));
    Bytes swapped(book.begin(), book.begin() + static_cast<std::ptrdiff_t>(meta));
    swapped.insert(swapped.end(), book.begin() + static_cast<std::ptrdiff_t>(chpl),
        book.begin() + static_cast<std::ptrdiff_t>(end));
    swapped.insert(swapped.end(), book.begin() + static_cast<std::ptrdiff_t>(meta),
        book.begin() + static_cast<std::ptrdiff_t>(chpl));
    swapped.insert(swapped.end(), book.begin() + static_cast<std::ptrdiff_t>(end), book.end());

    const MemoryRead original = readFromMemory("book.m4b", book, aacGetFileInfo);
    const MemoryRead variant = readFromMemory("book.m4b", swapped, aacGetFileInfo);
    ASSERT_TRUE(variant.read);
    EXPECT_EQ(variant.record.durationSeconds, 3u);
    EXPECT_EQ(variant.record.bitRate, 32u);
    EXPECT_EQ(variant.record.bitRate, original.record.bitRate);
    EXPECT_EQ(textOf(variant.record.title), "Le Livre");
    EXPECT_EQ(variant.record.title, original.record.title);
    EXPECT_EQ(variant.record.genreText, original.record.genreText);
    EXPECT_EQ(variant.record.track, original.record.track);
    EXPECT_EQ(variant.record.tagKind, original.record.tagKind);
}

// --- The fields beyond the basic ones, as mutagen writes them

TEST(ExtraFields, ReadAsMutagenWroteThem)
{
    audioRecord record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath("aac-extras-mutagen.m4a")), &record));
    const recordExtras& extras = record.extras;
    EXPECT_EQ(extras.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(extras.replayGain.trackPeak, 0.988312);
    EXPECT_EQ(extras.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(extras.replayGain.albumPeak, 1.0);
    EXPECT_FALSE(extras.replayGain.r128TrackGainDb.has_value());
    EXPECT_EQ(textOf(extras.musicBrainz.recordingId), "0b3c1d2e-0000-4000-8000-000000000001");
    EXPECT_EQ(textOf(extras.musicBrainz.trackId), "0b3c1d2e-0000-4000-8000-000000000002");
    EXPECT_EQ(textOf(extras.musicBrainz.albumId), "0b3c1d2e-0000-4000-8000-000000000003");
    EXPECT_EQ(textOf(extras.musicBrainz.artistId), "0b3c1d2e-0000-4000-8000-000000000004");
    EXPECT_EQ(textOf(extras.musicBrainz.albumArtistId), "0b3c1d2e-0000-4000-8000-000000000005");
    EXPECT_EQ(textOf(extras.musicBrainz.releaseGroupId), "0b3c1d2e-0000-4000-8000-000000000006");
    EXPECT_EQ(textOf(extras.isrc), "FRZ039800212");
    EXPECT_EQ(textOf(extras.label), "Disques Noirs");  // the LABEL item, though a later ©pub names another
    EXPECT_EQ(extras.rating, 80);
    EXPECT_EQ(extras.compilation, true);
    EXPECT_EQ(extras.bpm, 128.0);
    EXPECT_FALSE(extras.playCount.has_value());
    // iTunSMPB: 1024 samples of priming, none of padding, 22050 that play: 1 s, where the media
    // header's 23074 samples give 1046 ms.
    EXPECT_EQ(extras.encoderDelay, 1024u);
    EXPECT_EQ(extras.encoderPadding, 0u);
    EXPECT_EQ(record.durationMs, 1000u);
    EXPECT_EQ(record.durationSeconds, 1u);
    EXPECT_EQ(textOf(record.lyrics), "[00:00.50]Un\n[00:01.25]Deux");
    ASSERT_EQ(extras.syncedLyrics.size(), 2u);
    EXPECT_EQ(extras.syncedLyrics[0].timeMs, 500u);
    EXPECT_EQ(textOf(extras.syncedLyrics[0].text), "Un");
    EXPECT_EQ(extras.syncedLyrics[1].timeMs, 1250u);
    EXPECT_EQ(textOf(extras.syncedLyrics[1].text), "Deux");
    EXPECT_TRUE(extras.tags.empty());  // only asked for

    // Three pictures in one 'covr', each a front cover; the first is the cover.
    ASSERT_EQ(extras.pictures.size(), 3u);
    const uint32_t formats[] = {fourCharCode("JPEG"), fourCharCode("PNGf"), fourCharCode("BMPf")};
    const uint32_t widths[] = {64, 32, 16};
    const uint32_t heights[] = {48, 32, 8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(extras.pictures[i].type, kPictureTypeFrontCover) << i;
        EXPECT_TRUE(extras.pictures[i].description.isNull()) << i;
        EXPECT_EQ(extras.pictures[i].format, formats[i]) << i;
        EXPECT_EQ(extras.pictures[i].width, widths[i]) << i;
        EXPECT_EQ(extras.pictures[i].height, heights[i]) << i;
    }
    EXPECT_EQ(extras.pictures[2].size, 438u);
    EXPECT_EQ(record.cover.format, fourCharCode("JPEG"));
    EXPECT_EQ(record.cover.size, extras.pictures[0].size);
}

TEST(ExtraFields, EveryItemIsListedWhenAskedFor)
{
    audioRecord record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath("aac-extras-mutagen.m4a")), &record,
        amdReadRequest{.picture = amdPictureNone, .allTags = true}));
    std::vector<std::pair<std::string, std::string>> items;
    for (const recordTagItem& item : record.extras.tags)
        items.emplace_back(NMBStringCopyUTF8Text(item.key), NMBStringCopyUTF8Text(item.value));
    // One line for each value, in file order: 22 'data' atoms in 20 items.
    ASSERT_EQ(items.size(), 22u);
    EXPECT_EQ(items[0], std::make_pair(std::string("\u00A9nam"), std::string("Caf\u00E9 Noir")));
    EXPECT_EQ(items[1], std::make_pair(std::string("cpil"), std::string("1")));
    EXPECT_EQ(items[2], std::make_pair(std::string("tmpo"), std::string("128")));
    EXPECT_EQ(
        items[3], std::make_pair(std::string("----:com.apple.iTunes:replaygain_track_gain"), std::string("-6.20 dB")));
    // The first picture: a 'data' atom of 0x198 bytes less its 16 of fields.
    EXPECT_EQ(items[16], std::make_pair(std::string("covr"), std::string("<392 bytes>")));
    EXPECT_EQ(items[18].first, "covr");
    EXPECT_EQ(items[19].first, "\u00A9lyr");
    EXPECT_EQ(items[20], std::make_pair(std::string("rate"), std::string("80")));
    EXPECT_EQ(items[21], std::make_pair(std::string("\u00A9pub"), std::string("\u00C9ditions Publi\u00E9es")));
    // No picture was read, yet each is listed with its size and the format its value type says.
    ASSERT_EQ(record.extras.pictures.size(), 3u);
    EXPECT_EQ(record.extras.pictures[1].format, fourCharCode("PNGf"));
    EXPECT_EQ(record.extras.pictures[1].width, 0u);
    EXPECT_FALSE(record.cover.bytes.has_value());
}

// --- Bad input built from the real files

// Every item is listed too, so that the sweeps cover that walk as well.
const FileReader kReader = [](const NMBStringRef& path, audioRecord* record) {
    return aacGetFileInfo(path, record, amdReadRequest{.allTags = true});
};

class BadInput : public ::testing::TestWithParam<std::string> { };

TEST_P(BadInput, EveryTruncation)
{
    expectCleanReadsOfEveryTruncation(readWholeFile(fixturePath(GetParam())), kReader);
}

TEST_P(BadInput, FlippedBytes) { expectCleanReadsWithFlippedBytes(readWholeFile(fixturePath(GetParam())), kReader); }

TEST_P(BadInput, TheNthReadFailing)
{
    expectCleanReadsWhenTheNthReadFails(readWholeFile(fixturePath(GetParam())), kReader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadInput,
    ::testing::Values("moov-after-mdat.m4a", "moov-first.m4a", "aac-mono-22050-untagged.m4a", "audiobook.m4b",
        "moov-first-big-cover.m4a", "aac-no-item-list.m4a", "alac-96000-mono.m4a", "flac-8000-mono.m4a",
        "opus-48000-stereo.m4a", "ac3-44100-mono.m4a", "eac3-48000-stereo.m4a", "adts-22050-mono.aac",
        "adts-id3v2-22050-mono.aac", "aac-extras-mutagen.m4a", "mp3-44100-mono.m4a", "mp2-44100-mono.m4a",
        "chapters-text-track-only.m4b"),
    [](const ::testing::TestParamInfo<std::string>& row) { return caseNameOfFile(row.param); });

TEST(BadInputInASmallWindow, EveryTruncation)
{
    expectCleanReadsOfEveryTruncation(
        readWholeFile(fixturePath("moov-first.m4a")), kReader, SweepOptions{.cacheCapacity = 512});
}

}  // namespace
