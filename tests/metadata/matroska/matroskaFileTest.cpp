#include "metadata/matroska/matroskaFile.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <string>

namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

// An element with its ID as written and an 8-byte size (all ones: unknown).
Bytes element(uint32_t id, const Bytes& body, uint64_t size)
{
    ByteWriter out;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0) out.u8((id >> shift) & 0xFF);
    out.u8(0x01);
    const uint64_t stored = size == kUnknown ? 0x00FFFFFFFFFFFFFFull : size;
    for (int shift = 48; shift >= 0; shift -= 8) out.u8(static_cast<uint32_t>((stored >> shift) & 0xFF));
    return concat({out, body});
}
Bytes element(uint32_t id, const Bytes& body) { return element(id, body, body.size()); }
Bytes element(uint32_t id, std::initializer_list<Bytes> children) { return element(id, concat(children)); }
Bytes uintElement(uint32_t id, uint64_t value) { return element(id, ByteWriter().be64(value)); }
Bytes floatElement(uint32_t id, double value) { return element(id, ByteWriter().be64(std::bit_cast<uint64_t>(value))); }
Bytes textElement(uint32_t id, std::string_view text) { return element(id, ByteWriter().text(text)); }

Bytes ebmlHeader(std::string_view docType) { return element(0x1A45DFA3, {textElement(0x4282, docType)}); }
Bytes info(double duration, uint64_t scale = 1000000)
{
    return element(0x1549A966, {uintElement(0x2AD7B1, scale), floatElement(0x4489, duration)});
}
Bytes audio(double rate, uint64_t channels, uint64_t bits = 0)
{
    ByteWriter body;
    if (rate != 0) body.bytes(floatElement(0xB5, rate));
    if (channels != 0) body.bytes(uintElement(0x9F, channels));
    if (bits != 0) body.bytes(uintElement(0x6264, bits));
    return element(0xE1, body);
}
Bytes trackEntry(uint64_t type, std::string_view codec, const Bytes& more, uint64_t uid = 1)
{
    return element(0xAE, {uintElement(0x83, type), uintElement(0x73C5, uid), textElement(0x86, codec), more});
}
Bytes tracks(std::initializer_list<Bytes> entries) { return element(0x1654AE6B, concat(entries)); }
Bytes cluster(size_t bytes) { return element(0x1F43B675, ByteWriter().fill(bytes, 0xA3)); }
Bytes segment(std::initializer_list<Bytes> children, uint64_t size = 0)
{
    const Bytes body = concat(children);
    return element(0x18538067, body, size == 0 ? body.size() : size);
}
Bytes mka(std::initializer_list<Bytes> children, std::string_view docType = "matroska")
{
    return concat({ebmlHeader(docType), segment(children)});
}

Bytes simpleTag(std::string_view name, std::string_view value)
{
    return element(0x67C8, {textElement(0x45A3, name), textElement(0x4487, value)});
}
// A Tag of a level (0: none written, the default 50) and an optional target track.
Bytes tag(uint64_t level, std::initializer_list<Bytes> simpleTags, uint64_t trackUid = 0)
{
    ByteWriter targets;
    if (level != 0) targets.bytes(uintElement(0x68CA, level));
    if (trackUid != 0) targets.bytes(uintElement(0x63C5, trackUid));
    return element(0x7373, concat({element(0x63C0, targets), concat(simpleTags)}));
}
Bytes tags(std::initializer_list<Bytes> all) { return element(0x1254C367, concat(all)); }

Bytes opusHead(uint8_t channels)
{
    return ByteWriter().text("OpusHead").u8(1).u8(channels).le16(312).le32(44100).le16(0).u8(0);
}
Bytes vorbisPrivate(uint8_t channels, uint32_t rate)
{
    const Bytes id =
        ByteWriter().u8(1).text("vorbis").le32(0).u8(channels).le32(rate).le32(0).le32(0).le32(0).u8(0xB8).u8(1);
    return concat({ByteWriter().u8(2).u8(static_cast<uint32_t>(id.size())).u8(4), id, ByteWriter().fill(4)});
}
Bytes flacPrivate(uint32_t rate, uint32_t channels, uint32_t bits)
{
    return concat({ByteWriter().text("fLaC"), flacBlock(0, flacStreamInfoBody(rate, channels, bits, rate), true)});
}

MemoryRead readMka(const Bytes& file) { return readFromMemory("take.mka", file, matroskaGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    int16_t type;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    {"Pcm", mka({info(1000), tracks({trackEntry(2, "A_PCM/INT/LIT", audio(8000, 1, 16))}), cluster(16000)}), 8000, 1,
        16, 1000, amdFileTypeMatroska},
    // Opus and Vorbis carry no bit depth; their channels may come from CodecPrivate alone.
    {"OpusChannelsFromOpusHead",
        mka({info(500), tracks({trackEntry(2, "A_OPUS", concat({element(0x63A2, opusHead(6)), audio(48000, 0)}))})},
            "webm"),
        48000, 6, 0, 500, amdFileTypeWebM},
    {"VorbisFromItsIdentificationHeader",
        mka({info(250), tracks({trackEntry(2, "A_VORBIS", element(0x63A2, vorbisPrivate(2, 22050)))})}), 22050, 2, 0,
        250, amdFileTypeMatroska},
    {"FlacBitsFromStreamInfo",
        mka({info(2000),
            tracks({trackEntry(2, "A_FLAC", concat({element(0x63A2, flacPrivate(96000, 2, 24)), audio(96000, 2)}))})}),
        96000, 2, 24, 2000, amdFileTypeMatroska},
    // Opus plays at 48 kHz whatever SamplingFrequency holds: ffmpeg writes the encoder's input
    // rate, mkvmerge leaves an input rate of 8000 Hz out as the element's default.
    {"OpusAt48kHzOverItsInputRate",
        mka({info(1000), tracks({trackEntry(2, "A_OPUS", concat({element(0x63A2, opusHead(1)), audio(8000, 1)}))})}),
        48000, 1, 0, 1000, amdFileTypeMatroska},
    {"OpusAt48kHzWithoutASamplingFrequency",
        mka({info(1000), tracks({trackEntry(2, "A_OPUS", concat({element(0x63A2, opusHead(2)), audio(0, 0)}))})}),
        48000, 2, 0, 1000, amdFileTypeMatroska},
    // HE-AAC: the output rate is the one heard.
    {"OutputRateOverSamplingRate",
        mka({info(1000),
            tracks({trackEntry(2, "A_AAC",
                concat({element(
                    0xE1, {floatElement(0xB5, 24000), floatElement(0x78B5, 48000), uintElement(0x9F, 2)})}))})}),
        48000, 2, 0, 1000, amdFileTypeMatroska},
    // A lossy codec's BitDepth is no bit depth of the stream.
    {"NoBitDepthForLossy", mka({info(1000), tracks({trackEntry(2, "A_AAC", audio(44100, 2, 16))})}), 44100, 2, 0, 1000,
        amdFileTypeMatroska},
    // A video track first, as in most .mkv files; Duration in units of a microsecond.
    {"FirstAudioTrackBehindVideo",
        mka({info(1500000, 1000),
            tracks({trackEntry(1, "V_VP9", {}, 1), trackEntry(2, "A_PCM/INT/LIT", audio(11025, 2, 16), 2),
                trackEntry(2, "A_OPUS", audio(48000, 8), 3)})}),
        11025, 2, 16, 1500, amdFileTypeMatroska},
    // A live stream: a segment and a cluster of unknown size.
    {"UnknownSizes",
        concat({ebmlHeader("webm"),
            segment(
                {info(0), tracks({trackEntry(2, "A_OPUS", audio(48000, 2))}), element(0x1F43B675, Bytes(64), kUnknown)},
                kUnknown)}),
        48000, 2, 0, 0, amdFileTypeWebM},
};

class MatroskaStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(MatroskaStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readMka(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.contentType, row.type);
}

INSTANTIATE_TEST_SUITE_P(Elements, MatroskaStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

TEST(MatroskaFile, RejectsWhatHoldsNoAudioTrack)
{
    const Bytes pcm = tracks({trackEntry(2, "A_PCM/INT/LIT", audio(8000, 1, 16))});
    for (const Bytes& file : {Bytes{}, concat({ebmlHeader("matroska")}), mka({info(1000), pcm}, "mp4"),
             mka({info(1000), tracks({trackEntry(1, "V_VP9", audio(8000, 1))})}),
             mka({info(1000), tracks({trackEntry(2, "A_PCM/INT/LIT", audio(0, 1))})}),
             mka({info(1000), tracks({trackEntry(2, "A_PCM/INT/LIT", audio(8000, 0))})}),
             // Tracks claims more than its segment holds.
             concat({ebmlHeader("matroska"), element(0x18538067, element(0x1654AE6B, pcm, pcm.size() + 40))})})
        EXPECT_FALSE(readMka(file).read);
}

const Bytes kAudio = tracks({trackEntry(2, "A_PCM/INT/LIT", audio(8000, 1, 16), 7)});

TEST(MatroskaFile, TheAlbumLevelBesideTheTrackLevel)
{
    const MemoryRead got = readMka(mka({info(1000), kAudio,
        tags({tag(0,
                  {simpleTag("TITLE", "Nachtmusik"), simpleTag("ARTIST", "Ensemble"),
                      simpleTag("DATE_RELEASED", "2019-03-02"), simpleTag("TOTAL_PARTS", "12"),
                      simpleTag("PART_NUMBER", "2")}),
            tag(30,
                {simpleTag("TITLE", "Café Noir"), simpleTag("ARTIST", "Zoë"), simpleTag("PART_NUMBER", "3"),
                    simpleTag("GENRE", "Jazz"), simpleTag("composer", "Ann Lee"), simpleTag("COMMENT", "live")}),
            tag(0, {simpleTag("ENCODER", "Lavc pcm")}, 7), tag(0, {simpleTag("TITLE", "Picture")}, 8)})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagMatroska);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(textOf(got.record.artist), "Zoë");
    EXPECT_EQ(textOf(got.record.album), "Nachtmusik");
    EXPECT_EQ(textOf(got.record.albumArtist), "Ensemble");
    EXPECT_EQ(textOf(got.record.genreText), "Jazz");
    EXPECT_EQ(textOf(got.record.composer), "Ann Lee");
    EXPECT_EQ(textOf(got.record.comment), "live");
    EXPECT_EQ(textOf(got.record.encoder), "Lavc pcm");  // aimed at the audio track, not at track 8
    EXPECT_EQ(got.record.year, 2019);
    EXPECT_EQ(got.record.track, 3);  // the album's PART_NUMBER is its place in a collection
    EXPECT_EQ(got.record.trackCount, 12);
}

TEST(MatroskaFile, TheSegmentTitleStandsInForATagTitle)
{
    const Bytes titled = element(0x1549A966, {uintElement(0x2AD7B1, 1000000), textElement(0x7BA9, "Segment Title")});
    const Bytes artistOnly = tags({tag(0, {simpleTag("ARTIST", "Real Artist")})});
    const Bytes tagTitle = tags({tag(0, {simpleTag("TITLE", "Tag Title")})});
    for (const auto& [file, expected] : {std::pair{mka({titled, kAudio}), "Segment Title"},
             std::pair{mka({titled, kAudio, artistOnly}), "Segment Title"},
             std::pair{mka({titled, kAudio, tagTitle}), "Tag Title"},
             std::pair{mka({tagTitle, titled, kAudio}), "Tag Title"}}) {
        const MemoryRead got = readMka(file);
        ASSERT_TRUE(got.read);
        EXPECT_EQ(textOf(got.record.title), expected);
    }
}

// ffmpeg writes a file's texts with no target: with no lower level beside them they are the track's.
TEST(MatroskaFile, TagsOfTheDefaultLevelAloneAreTheTracks)
{
    const MemoryRead got = readMka(mka({info(1000), kAudio,
        tags({tag(0,
            {simpleTag("TITLE", "Café Noir"), simpleTag("ALBUM", "Nachtmusik"), simpleTag("TRACK", "4/9"),
                element(0x67C8,
                    {textElement(0x45A3, "ARTIST"), textElement(0x4487, "Zoë"), simpleTag("SORT_WITH", "Zoe")})})})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(textOf(got.record.album), "Nachtmusik");
    EXPECT_EQ(textOf(got.record.artist), "Zoë");
    EXPECT_EQ(got.record.track, 4);
    EXPECT_EQ(got.record.trackCount, 9);
}

// The SeekHead leads past Clusters to Tags at the end; a Cluster of unknown size ends any walk.
TEST(MatroskaFile, TheSeekHeadReachesTagsBehindTheClusters)
{
    const Bytes head = concat({info(1000), kAudio});
    const Bytes tagsElement = tags({tag(0, {simpleTag("TITLE", "Behind")})});
    const Bytes live = element(0x1F43B675, Bytes(300, 0xA3), kUnknown);
    // The SeekHead's size does not depend on its positions: 8-byte integers.
    const auto seekHead = [](uint64_t tagsAt) {
        return element(0x114D9B74,
            {element(0x4DBB, {element(0x53AB, ByteWriter().be32(0x1254C367)), uintElement(0x53AC, tagsAt)})});
    };
    const uint64_t tagsAt = seekHead(0).size() + head.size() + live.size();
    const MemoryRead got = readMka(mka({seekHead(tagsAt), head, live, tagsElement}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Behind");
    const MemoryRead noSeekHead = readMka(mka({head, live, tagsElement}));
    ASSERT_TRUE(noSeekHead.read);
    EXPECT_FALSE(textOf(noSeekHead.record.title));
    // Without a SeekHead the walk steps over sized Clusters.
    const MemoryRead walked = readMka(mka({head, cluster(300), cluster(50), tagsElement}));
    EXPECT_EQ(textOf(walked.record.title), "Behind");
}

Bytes seekEntry(uint32_t id, uint64_t position)
{
    return element(0x4DBB, {element(0x53AB, ByteWriter().be32(id)), uintElement(0x53AC, position)});
}
// A SeekHead's size does not depend on its positions: 8-byte integers.
Bytes seekHead(std::initializer_list<Bytes> entries) { return element(0x114D9B74, concat(entries)); }

// Where a SeekHead lies behind the Clusters: alone at the end, or pointed to by the SeekHead in
// front (mkvpropedit's way when the first has no room left). Reaching it steps over no Cluster.
TEST(MatroskaFile, ASeekHeadBehindTheClustersIsFoundWithoutWalkingThem)
{
    const Bytes head = concat({info(1000), kAudio});
    Bytes clusters;
    for (int i = 0; i < 40; ++i) clusters = concat({clusters, cluster(256 << 10)});
    const Bytes tagsElement = tags({tag(0, {simpleTag("TITLE", "Behind")})});
    const uint64_t tagsAt = head.size() + clusters.size();
    const Bytes last = seekHead({seekEntry(0x1254C367, tagsAt)});
    const MemoryRead alone = readMka(mka({head, clusters, tagsElement, last}));
    ASSERT_TRUE(alone.read);
    EXPECT_EQ(textOf(alone.record.title), "Behind");
    EXPECT_LE(alone.platformReads, 4);

    // The first SeekHead names Info and the second one; the second names Tags and, in a loop,
    // the first.
    const Bytes first0 = seekHead({seekEntry(0x1549A966, 0), seekEntry(0x114D9B74, 0)});
    const uint64_t firstAt = 0;
    const uint64_t infoAt = first0.size();
    const uint64_t tagsBehind = first0.size() + head.size() + clusters.size();
    const uint64_t secondAt = tagsBehind + tagsElement.size();
    const Bytes first = seekHead({seekEntry(0x1549A966, infoAt), seekEntry(0x114D9B74, secondAt)});
    const Bytes second = seekHead({seekEntry(0x1254C367, tagsBehind), seekEntry(0x114D9B74, firstAt)});
    const MemoryRead chained = readMka(mka({first, head, clusters, tagsElement, second}));
    ASSERT_TRUE(chained.read);
    EXPECT_EQ(textOf(chained.record.title), "Behind");
    EXPECT_LE(chained.platformReads, 4);
}

TEST(MatroskaFile, SeekHeadsBehindTheClustersReadCleanlyWhenCutOrFlipped)
{
    const Bytes head = concat({info(1000), kAudio});
    const Bytes clusters = concat({cluster(200), cluster(100)});
    const Bytes tagsElement = tags({tag(0, {simpleTag("TITLE", "Behind")})});
    const Bytes first = seekHead({seekEntry(0x114D9B74, 0)});
    const uint64_t tagsAt = first.size() + head.size() + clusters.size();
    const Bytes second = seekHead({seekEntry(0x1254C367, tagsAt), seekEntry(0x114D9B74, 0)});
    const Bytes first2 = seekHead({seekEntry(0x114D9B74, tagsAt + tagsElement.size())});
    for (const Bytes& file :
        {mka({head, clusters, tagsElement, seekHead({seekEntry(0x1254C367, tagsAt - first.size())})}),
            mka({first2, head, clusters, tagsElement, second})}) {
        ASSERT_EQ(textOf(readMka(file).record.title), "Behind");
        expectCleanReadsOfEveryTruncation(file, matroskaGetFileInfo);
        expectCleanReadsWithFlippedBytes(file, matroskaGetFileInfo);
    }
}

// Bytes of a SeekHead's ID in the tail that start no whole SeekHead of Seek entries are no
// SeekHead: the walk steps over the Clusters to the Tags.
TEST(MatroskaFile, NoSeekHeadInTheTailIsMadeUp)
{
    const Bytes head = concat({info(1000), kAudio});
    const Bytes fake = element(0x1F43B675,
        concat({ByteWriter().bytes({0x11, 0x4D, 0x9B, 0x74, 0x85}).get(), element(0xA3, ByteWriter().fill(5, 0))}));
    const Bytes tagsElement = tags({tag(0, {simpleTag("TITLE", "Walked")})});
    const MemoryRead got = readMka(mka({head, cluster(300), fake, tagsElement}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Walked");
}

TEST(MatroskaFile, ClustersAreNeverRead)
{
    const Bytes file = mka({info(1000), kAudio, cluster(8 << 20), tags({tag(0, {simpleTag("TITLE", "End")})})});
    const MemoryRead got = readMka(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "End");
    EXPECT_LE(got.platformReads, 4);
}

Bytes attachedFile(std::string_view name, std::string_view mime, const Bytes& data)
{
    return element(0x61A7, {textElement(0x466E, name), textElement(0x4660, mime), element(0x465C, data)});
}

TEST(MatroskaFile, TheCoverIsTheFirstPictureAttached)
{
    const Bytes jpeg = jpegPicture(900, 20, 64, 48);
    const Bytes font = ByteWriter().fill(300, 0x11);
    for (const Bytes& attachments :
        {element(0x1941A469, {attachedFile("font.ttf", "font/ttf", font), attachedFile("cover.jpg", "", jpeg)}),
            element(0x1941A469, {attachedFile("front", "image/jpeg", jpeg)})}) {
        const MemoryRead got = readMka(mka({info(1000), kAudio, attachments}));
        ASSERT_TRUE(got.read);
        ASSERT_TRUE(got.record.cover.bytes);
        EXPECT_EQ(got.record.cover.size, jpeg.size());
        EXPECT_EQ(got.record.cover.format, kPictureTypeJPEG);
    }
    const MemoryRead none =
        readMka(mka({info(1000), kAudio, element(0x1941A469, {attachedFile("font.ttf", "font/ttf", font)})}));
    ASSERT_TRUE(none.read);
    EXPECT_FALSE(none.record.cover.bytes);
}

struct CodecCase {
    std::string name;
    std::string_view codecId;
    Bytes more;
    uint8_t codec;
};
void PrintTo(const CodecCase& row, std::ostream* os) { *os << row.name; }

const CodecCase kCodecCases[] = {
    {"Vorbis", "A_VORBIS", element(0x63A2, vorbisPrivate(2, 44100)), amdCodecVorbis},
    {"Opus", "A_OPUS", element(0x63A2, opusHead(2)), amdCodecOpus},
    {"Flac", "A_FLAC", element(0x63A2, flacPrivate(44100, 2, 16)), amdCodecFlac},
    {"Mp3", "A_MPEG/L3", audio(44100, 2), amdCodecMP3},
    {"Mp2", "A_MPEG/L2", audio(44100, 2), amdCodecMP2},
    {"Ac3", "A_AC3", audio(48000, 6), amdCodecAc3},
    {"Eac3", "A_EAC3", audio(48000, 6), amdCodecEac3},
    {"PcmOfAnyKind", "A_PCM/FLOAT/IEEE", audio(48000, 2, 32), amdCodecPcm},
    {"AacLcByName", "A_AAC/MPEG4/LC", audio(44100, 2), amdCodecAacLc},
    {"HeAacByName", "A_AAC/MPEG4/LC/SBR", audio(44100, 2), amdCodecHeAac},
    // A_AAC alone: the AudioSpecificConfig's object type (its first five bits).
    {"AacLcByConfig", "A_AAC", concat({element(0x63A2, {0x12, 0x10}), audio(44100, 2)}), amdCodecAacLc},
    {"HeAacByConfig", "A_AAC", concat({element(0x63A2, {0x2B, 0x92, 0x08}), audio(22050, 2)}), amdCodecHeAac},
    {"HeAacV2ByConfig", "A_AAC", concat({element(0x63A2, {0xEB, 0x09}), audio(24000, 1)}), amdCodecHeAacV2},
    {"HeAacByItsOutputRate", "A_AAC",
        element(0xE1, {floatElement(0xB5, 24000), floatElement(0x78B5, 48000), uintElement(0x9F, 2)}), amdCodecHeAac},
    {"Unknown", "A_DTS", audio(48000, 6), amdCodecUnknown},
};

class MatroskaCodecs : public ::testing::TestWithParam<CodecCase> { };

TEST_P(MatroskaCodecs, FromTheCodecId)
{
    const CodecCase& row = GetParam();
    const MemoryRead got = readMka(mka({info(1000), tracks({trackEntry(2, row.codecId, row.more)})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.extras.codec, row.codec);
}

INSTANTIATE_TEST_SUITE_P(Tracks, MatroskaCodecs, ::testing::ValuesIn(kCodecCases), caseName<CodecCase>);

Bytes chapterAtom(uint64_t startNs, std::initializer_list<Bytes> more)
{
    return element(0xB6, concat({uintElement(0x91, startNs), concat(more)}));
}
Bytes chapterTitle(std::string_view title) { return element(0x80, {textElement(0x85, title)}); }

// The first edition's chapters in their order; hidden and disabled ones left out; a chapter without
// an end ends at the next one, the last at the stream's end; one that starts past the end is none.
TEST(MatroskaFile, TheFirstEditionsChapters)
{
    const Bytes chapters = element(0x1043A770,
        {element(0x45B9,
             {chapterAtom(0, {uintElement(0x92, 250'000'000), chapterTitle("Intro")}),
                 chapterAtom(300'000'000, {uintElement(0x98, 1), chapterTitle("Hidden")}),
                 chapterAtom(400'000'000, {uintElement(0x4598, 0), chapterTitle("Disabled")}),
                 chapterAtom(500'000'000, {chapterTitle("Theme"), chapterTitle("Thema")}), chapterAtom(800'000'000, {}),
                 chapterAtom(5'000'000'000, {chapterTitle("Past the end")})}),
            element(0x45B9, {chapterAtom(100'000'000, {chapterTitle("Other edition")})})});
    const MemoryRead got = readMka(mka({info(1000), kAudio, chapters}));
    ASSERT_TRUE(got.read);
    const std::vector<recordChapter>& list = got.record.extras.chapters;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].startMs, 0u);
    EXPECT_EQ(list[0].endMs, 250u);
    EXPECT_EQ(textOf(list[0].title), "Intro");
    EXPECT_EQ(list[1].startMs, 500u);
    EXPECT_EQ(list[1].endMs, 800u);
    EXPECT_EQ(textOf(list[1].title), "Theme");
    EXPECT_EQ(list[2].startMs, 800u);
    EXPECT_EQ(list[2].endMs, 1000u);
    EXPECT_FALSE(textOf(list[2].title));
}

// Every SimpleTag, nested ones after their parent, binary ones by their size, only when asked;
// the named fields beyond the basic ones from their names, in any case.
TEST(MatroskaFile, EveryTagAndTheNamedFields)
{
    const Bytes nested = element(0x67C8,
        {textElement(0x45A3, "ARTIST"), textElement(0x4487, "Zoë Müller"), simpleTag("SORT_WITH", "Muller, Zoe")});
    const Bytes binary = element(0x67C8, {textElement(0x45A3, "BLOB"), element(0x4485, Bytes(300, 0x11))});
    const Bytes file = mka({info(1000), kAudio,
        tags({tag(30,
            {simpleTag("TITLE", "Café Noir"), nested, binary, simpleTag("isrc", "DEA123456789"),
                simpleTag("MUSICBRAINZ_RELEASETRACKID", "track-id"), simpleTag("BPM", "96"), simpleTag("RATING", "4.5"),
                simpleTag("REPLAYGAIN_TRACK_GAIN", "-6.20 dB")})})});
    const MemoryRead plain = readMka(file);
    ASSERT_TRUE(plain.read);
    EXPECT_TRUE(plain.record.extras.tags.empty());
    EXPECT_EQ(textOf(plain.record.artist), "Zoë Müller");
    EXPECT_EQ(textOf(plain.record.extras.isrc), "DEA123456789");
    EXPECT_EQ(textOf(plain.record.extras.musicBrainz.trackId), "track-id");
    EXPECT_EQ(plain.record.extras.bpm, 96.0);
    EXPECT_EQ(plain.record.extras.rating, 90);
    EXPECT_EQ(plain.record.extras.replayGain.trackGainDb, -6.2);

    const MemoryRead all = readFromMemory("take.mka", file, [](const NMBStringRef& path, audioRecord* record) {
        return matroskaGetFileInfo(path, record, amdReadRequest{.allTags = true});
    });
    ASSERT_TRUE(all.read);
    std::vector<std::pair<std::string, std::string>> items;
    for (const recordTagItem& item : all.record.extras.tags)
        items.emplace_back(textOf(item.key).value_or("?"), textOf(item.value).value_or("?"));
    const std::vector<std::pair<std::string, std::string>> stored = {{"TITLE", "Café Noir"}, {"ARTIST", "Zoë Müller"},
        {"SORT_WITH", "Muller, Zoe"}, {"BLOB", "<300 bytes>"}, {"isrc", "DEA123456789"},
        {"MUSICBRAINZ_RELEASETRACKID", "track-id"}, {"BPM", "96"}, {"RATING", "4.5"},
        {"REPLAYGAIN_TRACK_GAIN", "-6.20 dB"}};
    EXPECT_EQ(items, stored);
}

// Every attached picture listed with its type by the cover names and its description; the front
// cover, not the first picture, is the cover.
TEST(MatroskaFile, EveryAttachedPicture)
{
    const Bytes jpeg = jpegPicture(900, 20, 64, 48);
    const Bytes back = jpegPicture(400, 20, 30, 20);
    const Bytes withDescription = element(0x61A7,
        {textElement(0x466E, "back.jpg"), textElement(0x4660, "image/jpeg"), textElement(0x467E, "Back of the sleeve"),
            element(0x465C, back)});
    const Bytes attachments = element(0x1941A469,
        {attachedFile("font.ttf", "font/ttf", Bytes(300, 0x11)), withDescription,
            attachedFile("Small_Cover.jpg", "", jpeg)});
    const MemoryRead got = readMka(mka({info(1000), kAudio, attachments}));
    ASSERT_TRUE(got.read);
    const std::vector<recordPicture>& list = got.record.extras.pictures;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].type, 0);
    EXPECT_EQ(textOf(list[0].description), "Back of the sleeve");
    EXPECT_EQ(list[0].width, 30u);
    EXPECT_EQ(list[1].type, kPictureTypeFrontCover);
    EXPECT_EQ(list[1].format, kPictureTypeJPEG);
    EXPECT_EQ(list[1].size, jpeg.size());
    EXPECT_EQ(list[1].height, 48u);
    EXPECT_EQ(got.record.cover.size, jpeg.size());
}

struct MatroskaFixture {
    std::string name;
    const char* file;
    int16_t type;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    const char* encoder;
};
void PrintTo(const MatroskaFixture& row, std::ostream* os) { *os << row.name; }

const MatroskaFixture kMatroskaFixtures[] = {
    {"FlacTagsCover", "matroska-flac-8000-mono-tags-cover.mka", amdFileTypeMatroska, 8000, 1, 16, 1000, "Lavc flac"},
    {"Opus", "matroska-opus-48000-st.mka", amdFileTypeMatroska, 48000, 2, 0, 1008, "Lavc libopus"},
    {"ChaptersPictures", "matroska-opus-chapters-pictures.mka", amdFileTypeMatroska, 48000, 1, 0, 1006, "Lavc libopus"},
    {"OpusFromAnInputOf8kHz", "matroska-opus-8000-input.mka", amdFileTypeMatroska, 48000, 1, 0, 1008, "Lavc libopus"},
    {"Vorbis", "webm-vorbis-44100-st.webm", amdFileTypeWebM, 44100, 2, 0, 1003, "Lavc libvorbis"},
    // ffmpeg's Duration runs to the end of the last packet: Opus and Vorbis pass the 1 s of sound.
    // The video track's encoder tag is not the audio track's.
    {"VideoAndPcm", "matroska-video-pcm-8000-mono.mkv", amdFileTypeMatroska, 8000, 1, 16, 1000, "Lavc pcm_s16le"},
};

class MatroskaFixtures : public ::testing::TestWithParam<MatroskaFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(MatroskaFixtures, Read)
{
    const MatroskaFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(matroskaGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.contentType, f.type);
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(textOf(record.encoder), f.encoder);
    EXPECT_EQ(record.tagKind, amdTagMatroska);
    amdReleaseAudioMetaData(&record);
}

TEST(MatroskaFixture, TheTagsAndCoverMkvmergeWrote)
{
    audioRecord record;
    ASSERT_TRUE(matroskaGetFileInfo(pathRef(fixturePath("matroska-flac-8000-mono-tags-cover.mka")), &record));
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.album), "Nachtmusik");
    EXPECT_EQ(textOf(record.albumArtist), "Ensemble Zoë");
    EXPECT_EQ(record.year, 2019);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
    EXPECT_EQ(record.cover.format, kPictureTypeJPEG);
    amdReleaseAudioMetaData(&record);
}

// mkvmerge --chapters, --global-tags and two attachments.
TEST(MatroskaFixture, TheChaptersTagsAndPicturesMkvmergeWrote)
{
    audioRecord record;
    ASSERT_TRUE(matroskaGetFileInfo(pathRef(fixturePath("matroska-opus-chapters-pictures.mka")), &record));
    const recordExtras& extras = record.extras;
    EXPECT_EQ(extras.codec, amdCodecOpus);
    ASSERT_EQ(extras.chapters.size(), 2u);  // the hidden third one and the second edition left out
    EXPECT_EQ(textOf(extras.chapters[0].title), "Intro");
    EXPECT_EQ(extras.chapters[0].endMs, 400u);
    EXPECT_EQ(extras.chapters[1].startMs, 400u);
    EXPECT_EQ(extras.chapters[1].endMs, 1006u);
    EXPECT_EQ(textOf(extras.musicBrainz.recordingId), "0b5c8f2e-7a1d-4a55-9d3e-2f6a1c4b5d6e");
    EXPECT_EQ(textOf(extras.musicBrainz.albumId), "9e0c3f46-1f43-4e4c-bb09-8f5d3a1b2c3d");
    EXPECT_EQ(textOf(extras.label), "Quiet Records");
    EXPECT_EQ(extras.compilation, true);
    EXPECT_EQ(extras.rating, 80);
    EXPECT_EQ(extras.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(extras.replayGain.trackPeak, 0.988);
    ASSERT_EQ(extras.pictures.size(), 2u);
    EXPECT_EQ(textOf(extras.pictures[0].description), "Back of the sleeve");
    EXPECT_EQ(extras.pictures[0].format, kPictureTypePNG);
    EXPECT_EQ(extras.pictures[1].type, kPictureTypeFrontCover);
    EXPECT_EQ(record.cover.format, kPictureTypeJPEG);
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.album), "Nachtmusik");
    amdReleaseAudioMetaData(&record);
}

TEST_P(MatroskaFixtures, EveryTruncationReadsCleanly)
{
    expectCleanReadsOfEveryTruncation(bytes(), matroskaGetFileInfo);
}
TEST_P(MatroskaFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), matroskaGetFileInfo); }
TEST_P(MatroskaFixtures, AFailingReadReadsCleanly)
{
    expectCleanReadsWhenTheNthReadFails(bytes(), matroskaGetFileInfo);
}

INSTANTIATE_TEST_SUITE_P(Files, MatroskaFixtures, ::testing::ValuesIn(kMatroskaFixtures), caseName<MatroskaFixture>);

}  // namespace
