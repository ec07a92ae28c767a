#include "metadata/asf/asfFile.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Guid = std::initializer_list<uint8_t>;
const Guid kHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const Guid kFileProperties = {
    0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid kStreamProperties = {
    0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid kAudioMedia = {
    0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const Guid kVideoMedia = {
    0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const Guid kContentDescription = {
    0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const Guid kExtendedContent = {
    0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
const Guid kHeaderExtension = {
    0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11, 0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid kExtendedStreamProperties = {
    0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43, 0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};
const Guid kMetadataLibrary = {
    0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49, 0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};

Bytes object(Guid guid, const Bytes& body, uint64_t size)
{
    return concat({ByteWriter().bytes(guid).le64(size), body});
}
Bytes object(Guid guid, const Bytes& body) { return object(guid, body, body.size() + 24); }

// UTF-16LE of ASCII, with its terminator.
Bytes wide(std::string_view text)
{
    ByteWriter out;
    for (char c : text) out.le16(static_cast<uint8_t>(c));
    return out.le16(0);
}

Bytes fileProperties(uint64_t play100ns, uint64_t prerollMs, uint32_t maxBitRate)
{
    return object(kFileProperties,
        ByteWriter()
            .fill(16)
            .le64(0)
            .le64(0)
            .le64(0)
            .le64(play100ns)
            .le64(0)
            .le64(prerollMs)
            .le32(2)
            .le32(0)
            .le32(0)
            .le32(maxBitRate));
}

Bytes streamProperties(Guid type, uint16_t format, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
    uint16_t bits, uint16_t number = 1)
{
    const Bytes wave =
        ByteWriter().le16(format).le16(channels).le32(rate).le32(bytesPerSecond).le16(0).le16(bits).le16(0);
    return object(kStreamProperties,
        concat({ByteWriter()
                    .bytes(type)
                    .fill(16)
                    .le64(0)
                    .le32(static_cast<uint32_t>(wave.size()))
                    .le32(0)
                    .le16(number)
                    .le32(0),
            wave}));
}
Bytes audio(uint16_t format, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t bits)
{
    return streamProperties(kAudioMedia, format, channels, rate, bytesPerSecond, bits);
}

Bytes asf(std::initializer_list<Bytes> objects)
{
    const Bytes body = concat(objects);
    return concat(
        {ByteWriter().bytes(kHeader).le64(body.size() + 30).le32(static_cast<uint32_t>(objects.size())).u8(1).u8(2),
            body});
}

Bytes contentDescription(std::string_view title, std::string_view author)
{
    const Bytes t = title.empty() ? Bytes{} : wide(title);
    const Bytes a = author.empty() ? Bytes{} : wide(author);
    return object(kContentDescription,
        concat({ByteWriter()
                    .le16(static_cast<uint32_t>(t.size()))
                    .le16(static_cast<uint32_t>(a.size()))
                    .le16(0)
                    .le16(0)
                    .le16(0),
            t, a}));
}

struct Attribute {
    std::string name;
    uint16_t type;
    Bytes value;
};
Attribute textAttribute(std::string name, std::string_view value) { return {std::move(name), 0, wide(value)}; }

Bytes extendedContent(std::initializer_list<Attribute> attributes)
{
    ByteWriter body;
    body.le16(static_cast<uint32_t>(attributes.size()));
    for (const Attribute& a : attributes) {
        const Bytes name = wide(a.name);
        body.le16(static_cast<uint32_t>(name.size())).bytes(name).le16(a.type);
        body.le16(static_cast<uint32_t>(a.value.size())).bytes(a.value);
    }
    return object(kExtendedContent, body);
}

Bytes metadataLibrary(std::initializer_list<Attribute> attributes)
{
    ByteWriter body;
    body.le16(static_cast<uint32_t>(attributes.size()));
    for (const Attribute& a : attributes) {
        const Bytes name = wide(a.name);
        body.le16(0).le16(0).le16(static_cast<uint32_t>(name.size())).le16(a.type);
        body.le32(static_cast<uint32_t>(a.value.size())).bytes(name).bytes(a.value);
    }
    return object(kMetadataLibrary, body);
}

Bytes headerExtension(const Bytes& objects)
{
    return object(
        kHeaderExtension, concat({ByteWriter().fill(16).le16(6).le32(static_cast<uint32_t>(objects.size())), objects}));
}

// A stream declared in the header extension: the fixed fields, a stream name, a payload extension
// system with four bytes of its own, then the stream's own Stream Properties object, if any.
// nameLength stands for the name's length field.
Bytes extendedStream(const Bytes& streamObject, uint16_t nameLength = 10)
{
    return object(kExtendedStreamProperties,
        concat({ByteWriter().fill(60).le16(1).le16(1).le16(0).le16(nameLength).bytes(wide("Song")).get(),
            ByteWriter().bytes(kAudioMedia).le16(0xFFFF).le32(4).le32(0x01020304), streamObject}));
}

// A PNG that names its 3 × 2 pixel size in its IHDR.
Bytes png(uint32_t width)
{
    return ByteWriter()
        .bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})
        .be32(13)
        .text("IHDR")
        .be32(width)
        .be32(2)
        .bytes({8, 2, 0, 0, 0})
        .be32(0);
}
Attribute picture(uint8_t type, const Bytes& data)
{
    return {"WM/Picture", 1,
        concat({ByteWriter().u8(type).le32(static_cast<uint32_t>(data.size())), wide("image/png"), wide(""), data})};
}

MemoryRead readAsf(const Bytes& file) { return readFromMemory("take.wma", file, asfGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    // The play duration counts the preroll, which the length leaves out.
    {"WmaLessPreroll", asf({fileProperties(41'240'000, 3100, 32000), audio(0x0161, 1, 8000, 4000, 16)}), 8000, 1, 0,
        1024, 32},
    {"PcmKeepsItsBitDepth", asf({fileProperties(20'000'000, 0, 1411200), audio(0x0001, 2, 44100, 176400, 16)}), 44100,
        2, 16, 2000, 1411},
    {"LosslessKeepsItsBitDepth", asf({audio(0x0163, 2, 96000, 0, 24), fileProperties(10'000'000, 0, 900'000)}), 96000,
        2, 24, 1000, 900},
    // The first audio stream, behind a video stream.
    {"FirstAudioStream",
        asf({streamProperties(kVideoMedia, 0, 3, 30, 0, 0), audio(0x0161, 2, 48000, 16000, 16),
            audio(0x0161, 1, 22050, 2000, 16), fileProperties(5'000'000, 0, 0)}),
        48000, 2, 0, 500, 128},
    // The only audio stream is the one inside an Extended Stream Properties object.
    {"InsideExtendedStreamProperties",
        asf({fileProperties(20'000'000, 0, 0), headerExtension(extendedStream(audio(0x0162, 6, 48000, 24000, 24)))}),
        48000, 6, 0, 2000, 192},
    // A preroll longer than the play duration is no negative length.
    {"PrerollPastTheEnd", asf({fileProperties(10'000'000, 5000, 0), audio(0x0161, 1, 8000, 4000, 16)}), 8000, 1, 0, 0,
        32},
};

class AsfStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(AsfStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readAsf(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.bitRate, row.kbits);
}

INSTANTIATE_TEST_SUITE_P(Objects, AsfStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

TEST(AsfFile, RejectsWhatIsNoAudioStream)
{
    const Bytes wave = audio(0x0161, 1, 8000, 4000, 16);
    Bytes noHeader = asf({wave});
    noHeader[0] ^= 0xFF;
    Bytes tooShort = asf({wave});
    tooShort[16] = 29;  // a header smaller than its own fields
    for (const Bytes& file : {Bytes{}, noHeader, tooShort, asf({fileProperties(10'000'000, 0, 0)}),
             asf({streamProperties(kVideoMedia, 0, 3, 30, 0, 0)}), asf({audio(0x0161, 0, 8000, 4000, 16)}),
             asf({audio(0x0161, 1, 0, 4000, 16)}),
             // Extended Stream Properties without a stream object, or whose stream name claims more
             // than the object holds.
             asf({headerExtension(extendedStream({}))}),
             asf({headerExtension(extendedStream(audio(0x0161, 1, 8000, 4000, 16), 2000))})})
        EXPECT_FALSE(readAsf(file).read);
}

// An object that claims more than its parent holds ends the walk: what follows is not read.
TEST(AsfFile, AnObjectPastItsParentEndsTheWalk)
{
    const Bytes overlong = object(kContentDescription, ByteWriter().fill(10), 1000);
    EXPECT_FALSE(readAsf(asf({overlong, audio(0x0161, 1, 8000, 4000, 16)})).read);
    // Inside the header extension, the bound is the extension's data, not the header.
    const Bytes nested = headerExtension(concat({object(kMetadataLibrary, ByteWriter().le16(0), 200)}));
    const MemoryRead got = readAsf(asf({audio(0x0161, 1, 8000, 4000, 16), nested, contentDescription("Kept", "")}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Kept");
}

TEST(AsfFile, TheTagsOfEveryObject)
{
    const MemoryRead got = readAsf(asf({audio(0x0161, 2, 44100, 16000, 16), contentDescription("Title", "Artist"),
        extendedContent({textAttribute("WM/AlbumTitle", "Album"), textAttribute("WM/AlbumArtist", "Band"),
            textAttribute("WM/Year", "1999-04-01"), {"WM/TrackNumber", 3, ByteWriter().le32(7)},
            textAttribute("WM/PartOfSet", "2/3"), textAttribute("WM/Genre", "Jazz")}),
        headerExtension(
            metadataLibrary({textAttribute("WM/Composer", "Writer"), textAttribute("WM/Lyrics", "Words")}))}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagAsf);
    EXPECT_EQ(textOf(got.record.title), "Title");
    EXPECT_EQ(textOf(got.record.artist), "Artist");
    EXPECT_EQ(textOf(got.record.album), "Album");
    EXPECT_EQ(textOf(got.record.albumArtist), "Band");
    EXPECT_EQ(got.record.year, 1999);
    EXPECT_EQ(got.record.track, 7);
    EXPECT_EQ(got.record.disc, 2);
    EXPECT_EQ(got.record.discCount, 3);
    EXPECT_EQ(textOf(got.record.genreText), "Jazz");
    EXPECT_EQ(textOf(got.record.composer), "Writer");
    EXPECT_EQ(textOf(got.record.lyrics), "Words");
}

// The walk through an Extended Stream Properties object's names and extension systems.
TEST(AsfFile, AStreamInTheExtensionReadsCleanlyWhenCutOrFlipped)
{
    const Bytes file = asf({fileProperties(20'000'000, 0, 0),
        headerExtension(extendedStream(audio(0x0162, 6, 48000, 24000, 24))), contentDescription("Title", "")});
    expectCleanReadsOfEveryTruncation(file, asfGetFileInfo);
    expectCleanReadsWithFlippedBytes(file, asfGetFileInfo);
}

// A header cut by the end of the file gives the objects before the cut and says it is short.
TEST(AsfFile, ACutHeaderKeepsWhatCameBefore)
{
    Bytes file = asf({audio(0x0161, 1, 8000, 4000, 16), contentDescription("Kept", ""), contentDescription("Cut", "")});
    file.resize(file.size() - 4);
    const MemoryRead got = readAsf(file);
    ASSERT_TRUE(got.read);
    EXPECT_TRUE(got.record.shortOfHeaders);
    EXPECT_EQ(textOf(got.record.title), "Kept");
    EXPECT_FALSE(readAsf(asf({audio(0x0161, 1, 8000, 4000, 16)})).record.shortOfHeaders);
}

TEST(AsfFile, NoTagsLeaveNoTagKind)
{
    const MemoryRead got = readAsf(asf({audio(0x0161, 1, 8000, 4000, 16), contentDescription("", "")}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
}

struct EncoderCase {
    std::string name;
    Bytes tags;
    const char* encoder;
};
void PrintTo(const EncoderCase& row, std::ostream* os) { *os << row.name; }

const EncoderCase kEncoderCases[] = {
    {"EncodingSettings", extendedContent({textAttribute("WM/EncodingSettings", "Lavf59.27.100")}), "Lavf59.27.100"},
    {"ToolAndItsVersion",
        headerExtension(
            metadataLibrary({textAttribute("WM/ToolVersion", "9.0"), textAttribute("WM/ToolName", "WMEnc")})),
        "WMEnc 9.0"},
    {"ToolAlone", extendedContent({textAttribute("WM/ToolName", "WMEnc")}), "WMEnc"},
    {"SettingsBeforeTool",
        extendedContent({textAttribute("WM/ToolName", "WMEnc"), textAttribute("WM/EncodingSettings", "Lavf59")}),
        "Lavf59"},
    {"EncodedByLast",
        extendedContent({textAttribute("WM/EncodedBy", "Studio"), textAttribute("WM/EncodingSettings", "")}), "Studio"},
    {"None", extendedContent({textAttribute("WM/ToolVersion", "9.0")}), nullptr},
};

class AsfEncoders : public ::testing::TestWithParam<EncoderCase> { };

TEST_P(AsfEncoders, NameTheEncoder)
{
    const EncoderCase& row = GetParam();
    const MemoryRead got = readAsf(asf({audio(0x0161, 1, 8000, 4000, 16), row.tags}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.encoder), expected(row.encoder));
}

INSTANTIATE_TEST_SUITE_P(Attributes, AsfEncoders, ::testing::ValuesIn(kEncoderCases), caseName<EncoderCase>);

struct RatingCase {
    uint32_t stored;
    uint8_t rating;
};

// Windows Media Player's five stars (1, 25, 50, 75, 99) are 20 to 100; values between count as
// the star below.
TEST(AsfFile, SharedUserRatingAsStars)
{
    for (const RatingCase row : {RatingCase{0, 0}, {1, 20}, {24, 20}, {25, 40}, {50, 60}, {74, 60}, {75, 80}, {98, 80},
             {99, 100}, {255, 100}}) {
        const MemoryRead got = readAsf(asf({audio(0x0161, 1, 8000, 4000, 16),
            extendedContent({{"WM/SharedUserRating", 3, ByteWriter().le32(row.stored)}})}));
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.extras.rating, row.rating) << row.stored;
    }
}

TEST(AsfFile, TheCodecByItsFormatTag)
{
    for (const auto& [format, codec] : std::initializer_list<std::pair<uint16_t, uint8_t>>{{0x0161, amdCodecWma},
             {0x0162, amdCodecWma}, {0x0163, amdCodecWma}, {0x0001, amdCodecPcm}, {0x0055, amdCodecMP3},
             {0x2000, amdCodecAc3}, {0x7777, amdCodecUnknown}}) {
        const MemoryRead got = readAsf(asf({audio(format, 2, 44100, 16000, 16)}));
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.extras.codec, codec) << format;
    }
}

// Every attribute as stored on request: texts, numbers and flags as text, bytes by their size.
TEST(AsfFile, EveryAttributeOnRequest)
{
    const Bytes file = asf({audio(0x0161, 1, 8000, 4000, 16), contentDescription("Title", ""),
        extendedContent({textAttribute("WM/AlbumTitle", "Album"), {"WM/TrackNumber", 3, ByteWriter().le32(7)},
            {"WM/IsCompilation", 2, ByteWriter().le32(1)}, picture(3, png(5))}),
        headerExtension(metadataLibrary({textAttribute("MusicBrainz/Album Artist Id", "artist-id")}))});
    const MemoryRead all = readFromMemory("take.wma", file, [](const NMBStringRef& path, audioRecord* record) {
        return asfGetFileInfo(path, record, amdReadRequest{.allTags = true});
    });
    ASSERT_TRUE(all.read);
    std::vector<std::pair<std::string, std::string>> items;
    for (const recordTagItem& item : all.record.extras.tags)
        items.emplace_back(textOf(item.key).value_or("?"), textOf(item.value).value_or("?"));
    const std::vector<std::pair<std::string, std::string>> stored = {{"Title", "Title"}, {"WM/AlbumTitle", "Album"},
        {"WM/TrackNumber", "7"}, {"WM/IsCompilation", "true"}, {"WM/Picture", "<60 bytes>"},
        {"MusicBrainz/Album Artist Id", "artist-id"}};
    EXPECT_EQ(items, stored);
    EXPECT_EQ(all.record.extras.compilation, true);
    EXPECT_EQ(textOf(all.record.extras.musicBrainz.albumArtistId), "artist-id");
    EXPECT_TRUE(readAsf(file).record.extras.tags.empty());
}

struct PictureCase {
    std::string name;
    Bytes tags;
    uint32_t width;  // of the picture kept; 0 for none
};
void PrintTo(const PictureCase& row, std::ostream* os) { *os << row.name; }

const PictureCase kPictureCases[] = {
    {"FrontCoverBehindABackCover", extendedContent({picture(4, png(5)), picture(3, png(7)), picture(3, png(9))}), 7},
    {"FirstWhenNoneIsFront", extendedContent({picture(4, png(5)), picture(0, png(7))}), 5},
    {"InTheMetadataLibrary", headerExtension(metadataLibrary({picture(3, png(11))})), 11},
    // A picture that claims more bytes than its attribute holds is none.
    {"PictureSizePastItsAttribute",
        extendedContent(
            {{"WM/Picture", 1, concat({ByteWriter().u8(3).le32(5000), wide("image/png"), wide(""), png(3)})}}),
        0},
};

class AsfPictures : public ::testing::TestWithParam<PictureCase> { };

TEST_P(AsfPictures, TheCoverKept)
{
    const PictureCase& row = GetParam();
    MemoryRead got = readAsf(asf({audio(0x0161, 1, 8000, 4000, 16), row.tags}));
    ASSERT_TRUE(got.read);
    if (row.width == 0) {
        EXPECT_FALSE(got.record.cover.bytes);
        return;
    }
    ASSERT_TRUE(got.record.cover.bytes);
    EXPECT_EQ(got.record.cover.format, kPictureTypePNG);
    EXPECT_EQ(bigEndian32(got.record.cover.bytes->data() + 16), row.width);
}

INSTANTIATE_TEST_SUITE_P(Pictures, AsfPictures, ::testing::ValuesIn(kPictureCases), caseName<PictureCase>);

struct AsfFixture {
    std::string name;
    const char* file;
    bool tagged;
    const char* encoder;
};
void PrintTo(const AsfFixture& row, std::ostream* os) { *os << row.name; }

const AsfFixture kAsfFixtures[] = {
    {"Plain", "asf-wmav2-8000-mono.wma", false, nullptr},
    {"Tagged", "asf-wmav2-8000-mono-tags.wma", true, nullptr},
    {"EncoderNamed", "asf-wmav2-8000-mono-lavf.wma", false, "Lavf59.27.100"},
    {"Fields", "asf-wmav2-8000-mono-fields.wma", false, nullptr},
};

class AsfFixtures : public ::testing::TestWithParam<AsfFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(AsfFixtures, Read)
{
    const AsfFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(asfGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, 8000u);
    EXPECT_EQ(record.channels, 1);
    EXPECT_EQ(record.bitsPerSample, 0);
    EXPECT_EQ(record.durationMs, 1024u);
    EXPECT_EQ(record.bitRate, 32u);
    if (f.tagged) {
        EXPECT_EQ(record.tagKind, amdTagAsf);
        EXPECT_EQ(textOf(record.title), "Café Noir");
        EXPECT_EQ(textOf(record.artist), "Zoë Müller");
        EXPECT_EQ(textOf(record.album), "Nachtcafé");
        EXPECT_EQ(textOf(record.composer), "Anna Weiß");  // Metadata Library
        EXPECT_EQ(textOf(record.lyrics), "La la la");     // Metadata object
        EXPECT_EQ(record.track, 3);
        EXPECT_EQ(record.cover.format, kPictureTypeJPEG);  // the front cover, not the PNG back cover
    } else {
        EXPECT_EQ(record.tagKind, f.encoder != nullptr ? amdTagAsf : amdTagNone);
    }
    EXPECT_EQ(textOf(record.encoder), expected(f.encoder));
    amdReleaseAudioMetaData(&record);
}

TEST_P(AsfFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), asfGetFileInfo); }
TEST_P(AsfFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), asfGetFileInfo); }
TEST_P(AsfFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), asfGetFileInfo); }

INSTANTIATE_TEST_SUITE_P(Files, AsfFixtures, ::testing::ValuesIn(kAsfFixtures), caseName<AsfFixture>);

// mutagen's attributes of the fields beyond the basic ones, and two pictures, the front one first.
TEST(AsfFixture, TheFieldsMutagenWrote)
{
    audioRecord record;
    ASSERT_TRUE(asfGetFileInfo(pathRef(fixturePath("asf-wmav2-8000-mono-fields.wma")), &record));
    const recordExtras& extras = record.extras;
    EXPECT_EQ(extras.codec, amdCodecWma);
    EXPECT_EQ(extras.rating, 80);  // 75: four stars
    EXPECT_EQ(textOf(extras.isrc), "DEA123456789");
    EXPECT_EQ(extras.bpm, 128.0);
    EXPECT_EQ(textOf(extras.label), "Quiet Records");
    EXPECT_EQ(extras.compilation, true);
    EXPECT_EQ(textOf(extras.musicBrainz.recordingId), "0b5c8f2e-7a1d-4a55-9d3e-2f6a1c4b5d6e");
    EXPECT_EQ(textOf(extras.musicBrainz.albumId), "9e0c3f46-1f43-4e4c-bb09-8f5d3a1b2c3d");
    EXPECT_EQ(extras.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(extras.replayGain.trackPeak, 0.988);
    ASSERT_EQ(extras.pictures.size(), 2u);
    EXPECT_EQ(extras.pictures[0].type, kPictureTypeFrontCover);
    EXPECT_EQ(textOf(extras.pictures[0].description), "Front");
    EXPECT_EQ(extras.pictures[0].width, 64u);
    EXPECT_EQ(extras.pictures[1].type, 4);
    EXPECT_EQ(textOf(extras.pictures[1].description), "Back of the sleeve");
    EXPECT_EQ(extras.pictures[1].format, kPictureTypePNG);
    EXPECT_EQ(record.cover.format, kPictureTypeJPEG);
    amdReleaseAudioMetaData(&record);
}

}  // namespace
