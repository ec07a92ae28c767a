// ID3v2 picture frames: the walk of their fields, and the prefix and signature tables that
// find the picture where the walk does not.

#include "metadata/mpeg/mp3tags.h"
#include "metadata/tags/id3v2.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr uint32_t kJPEG = fourCharCode("JPEG");
constexpr uint32_t kPNG = fourCharCode("PNGf");
constexpr uint32_t kBMP = fourCharCode("BMPf");

// Picture bytes that start with their format's signature; `size` bytes in all.
Bytes jpegData(size_t size = 200)
{
    ByteWriter jpeg;
    jpeg.bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}).text("JFIF");
    for (size_t i = jpeg.size(); i + 2 < size; ++i) jpeg.u8(static_cast<uint32_t>(0x20 + i % 64));
    return jpeg.bytes({0xFF, 0xD9});
}

Bytes pngData(size_t size = 200)
{
    ByteWriter png;
    png.bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}).be32(13).text("IHDR");
    while (png.size() < size) png.u8(0x41);
    return png;
}

Bytes bmpData(size_t size = 200)
{
    ByteWriter bmp;
    bmp.text("BM").le32(static_cast<uint32_t>(size));
    while (bmp.size() < size) bmp.u8(0x42);
    return bmp;
}

// Bytes that hold no signature of either table.
Bytes plainData(size_t size = 200) { return Bytes(size, 0x47); }

struct PictureRead {
    int16_t result = 1;
    audioRecord record;
};

// An encoding byte of no known encoding: the frame's fields cannot be walked, so the prefix and
// signature tables decide on the region behind that byte.
constexpr uint8_t kUnknownEncoding = 7;

// id3v2ReadPictureContent on a picture frame's content that is the region behind such a byte.
PictureRead readRegion(const Bytes& region, audioRecord record = {})
{
    PictureRead read;
    read.record = std::move(record);
    read.result = id3v2ReadPictureContent(&read.record, Handle(concat({{kUnknownEncoding}, region})), false);
    return read;
}

audioRecord readTag(const Bytes& bytes)
{
    MemoryFiles files;
    const NMBStringRef path = files.add("tag", bytes);
    audioRecord record;
    readCache cache;
    uint64_t position = 0;
    if (rcOpenCache(&cache, feOpenExistingDataFile(path, 0), rcReaderCapacity()) == noErr)
        id3v2ReadTags(&record, &position, &cache);
    rcCloseCacheAndFile(&cache);
    return record;
}

Bytes pictureOf(const audioRecord& record) { return record.cover.bytes ? *record.cover.bytes : Bytes{}; }

Bytes tail(const Bytes& bytes, size_t from)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
}

// ---------------------------------------------------------------------------------------------
// Regions by the prefix and signature tables.

struct RegionCase {
    std::string name;
    Bytes region;
    int16_t result;
    uint32_t type;        // 0: none stored
    size_t pictureStart;  // where the stored bytes begin in the region
};

// Failures name the row rather than dumping its bytes.
void PrintTo(const RegionCase& row, std::ostream* out) { *out << row.name; }

class PictureRegion : public ::testing::TestWithParam<RegionCase> { };

TEST_P(PictureRegion, StoresTheBytesFromThePictureStart)
{
    const RegionCase& c = GetParam();
    const PictureRead read = readRegion(c.region);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.record.cover.format, c.type);
    if (c.result == 0) {
        EXPECT_EQ(pictureOf(read.record), tail(c.region, c.pictureStart));
    } else {
        EXPECT_FALSE(read.record.cover.bytes.has_value());
    }
}

Bytes apicRegion(std::string_view mime, uint8_t pictureType, const Bytes& description, const Bytes& data)
{
    return ByteWriter().text(mime).u8(0).u8(pictureType).bytes(description).bytes(data);
}

const Bytes kEmpty{0};

// A region with `signature` at position 40 of otherwise neutral bytes.
Bytes regionWithSignatureAt40(const Bytes& signature) { return concat({Bytes(40, 0x47), signature, Bytes(160, 0x47)}); }

INSTANTIATE_TEST_SUITE_P(Prefixes, PictureRegion,
    ::testing::Values(RegionCase{"ImageJpg", apicRegion("image/jpg", 3, kEmpty, jpegData()), 0, kJPEG, 12},
        RegionCase{"ImageJpeg", apicRegion("image/jpeg", 3, kEmpty, jpegData()), 0, kJPEG, 13},
        RegionCase{"ImagePng", apicRegion("image/png", 3, kEmpty, pngData()), 0, kPNG, 12},
        RegionCase{"ImageBmp", apicRegion("image/bmp", 3, kEmpty, bmpData()), 0, kBMP, 12},
        RegionCase{"PicFormatJpgPictureType0", concat({ByteWriter().text("JPG").u8(0).u8(0), jpegData()}), 0, kJPEG, 5},
        RegionCase{"ImageJpgHoldingAPng", apicRegion("image/jpg", 3, kEmpty, pngData()), 0, kPNG, 12},
        RegionCase{"ImagePngHolding0000FFFE",
            apicRegion("image/png", 3, kEmpty, concat({{0, 0, 0xFF, 0xFE}, pngData()})), 0, kJPEG, 12},
        // The start is fixed: a description is taken as picture bytes.
        RegionCase{"ImageJpegWithDescription",
            apicRegion("image/jpeg", 3, ByteWriter().text("Front").u8(0), jpegData()), 0, kJPEG, 13},
        RegionCase{"PrefixIsCaseSensitive", apicRegion("IMAGE/JPEG", 3, kEmpty, plainData()), -2, 0, 0}),
    caseName<RegionCase>);

INSTANTIATE_TEST_SUITE_P(Search, PictureRegion,
    ::testing::Values(RegionCase{"JpgAndZero", regionWithSignatureAt40({0x4A, 0x50, 0x47, 0x00}), 0, kJPEG, 42},
        RegionCase{"ZerosAndFFFE", regionWithSignatureAt40({0x00, 0x00, 0xFF, 0xFE}), 0, kJPEG, 42},
        RegionCase{"ZerosAndStartOfImage", regionWithSignatureAt40({0x00, 0x00, 0xFF, 0xD8}), 0, kJPEG, 42},
        RegionCase{"PngSignature", regionWithSignatureAt40({0x89, 0x50, 0x4E, 0x47}), 0, kPNG, 40},
        RegionCase{"FirstPositionWins",
            concat({Bytes(40, 0x47), {0x89, 0x50, 0x4E, 0x47}, {0x00, 0x00, 0xFF, 0xD8}, Bytes(160, 0x47)}), 0, kPNG,
            40},
        RegionCase{"SignatureInTheLastFourBytes", concat({Bytes(196, 0x47), {0x89, 0x50, 0x4E, 0x47}}), 0, kPNG, 196},
        RegionCase{"ImageGifWithoutSignature", apicRegion("image/gif", 3, kEmpty, plainData()), -2, 0, 0},
        RegionCase{"PicFormatJpgPictureType3GoesToTheSearch",
            concat({ByteWriter().text("JPG").u8(3).u8(0), jpegData()}), -2, 0, 0},
        RegionCase{"NoSignature", plainData(300), -2, 0, 0}),
    caseName<RegionCase>);

TEST(PictureRegionSize, NinetyNineBytesAreTooFew)
{
    const Bytes region = apicRegion("image/jpeg", 3, kEmpty, jpegData(86));
    ASSERT_EQ(region.size(), 99u);
    const PictureRead read = readRegion(region);
    EXPECT_EQ(read.result, -1);
    EXPECT_FALSE(read.record.cover.bytes.has_value());
    EXPECT_EQ(read.record.cover.format, 0u);
}

TEST(PictureRegionSize, AHundredBytesAreRead)
{
    const Bytes region = apicRegion("image/jpeg", 3, kEmpty, jpegData(87));
    ASSERT_EQ(region.size(), 100u);
    const PictureRead read = readRegion(region);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(pictureOf(read.record), jpegData(87));
}

TEST(PictureRegionRecord, ANewPictureReplacesTheOld)
{
    audioRecord before;
    before.cover.bytes = Bytes{1, 2, 3};
    before.cover.format = kBMP;
    const PictureRead read = readRegion(apicRegion("image/png", 3, kEmpty, pngData()), std::move(before));
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(pictureOf(read.record), pngData());
    EXPECT_EQ(read.record.cover.format, kPNG);
}

TEST(PictureRegionRecord, NoSignatureKeepsThePreviousPicture)
{
    audioRecord before;
    before.cover.bytes = Bytes{1, 2, 3};
    before.cover.format = kBMP;
    const PictureRead read = readRegion(plainData(), std::move(before));
    EXPECT_EQ(read.result, -2);
    EXPECT_EQ(pictureOf(read.record), (Bytes{1, 2, 3}));
    EXPECT_EQ(read.record.cover.format, kBMP);
}

TEST(PictureRegionRecord, RegionShapedAsAnMpeg4CoverItem)
{
    // An MPEG-4 'covr' item: the search meets 00 00 FF D8 at item offset 22, so the picture starts
    // at 24; a PNG's signature is met at 24 itself.
    const Bytes jpegItem = atom("covr", atom("data", concat({ByteWriter().be32(13).be32(0), jpegData()})));
    const PictureRead jpeg = readRegion(jpegItem);
    EXPECT_EQ(jpeg.result, 0);
    EXPECT_EQ(jpeg.record.cover.format, kJPEG);
    EXPECT_EQ(pictureOf(jpeg.record), jpegData());
    const Bytes pngItem = atom("covr", atom("data", concat({ByteWriter().be32(14).be32(0), pngData()})));
    const PictureRead png = readRegion(pngItem);
    EXPECT_EQ(png.record.cover.format, kPNG);
    EXPECT_EQ(pictureOf(png.record), pngData());
}

// ---------------------------------------------------------------------------------------------
// Picture frames in tags: fields walked, else the region rules.

struct FrameCase {
    std::string name;
    int major;
    Bytes content;  // the frame's content, text-encoding byte first
    uint32_t type;
    Bytes picture;  // empty: none stored
};

void PrintTo(const FrameCase& row, std::ostream* out) { *out << row.name; }

class PictureFrame : public ::testing::TestWithParam<FrameCase> { };

TEST_P(PictureFrame, StoresThePicture)
{
    const FrameCase& c = GetParam();
    const audioRecord record =
        readTag(id3Tag(c.major, {id3Frame(c.major, c.major == 2 ? "PIC" : "APIC", c.content)}, 16));
    EXPECT_EQ(record.cover.format, c.type);
    EXPECT_EQ(pictureOf(record), c.picture);
}

Bytes apic(uint8_t encoding, std::string_view mime, uint8_t pictureType, const Bytes& description, const Bytes& data)
{
    return ByteWriter().u8(encoding).text(mime).u8(0).u8(pictureType).bytes(description).bytes(data);
}

Bytes pic(uint8_t encoding, std::string_view format, uint8_t pictureType, const Bytes& description, const Bytes& data)
{
    return ByteWriter().u8(encoding).text(format).u8(pictureType).bytes(description).bytes(data);
}

Bytes latin1(std::string_view text) { return ByteWriter().text(text).u8(0); }

INSTANTIATE_TEST_SUITE_P(Walked, PictureFrame,
    ::testing::Values(
        FrameCase{"EmptyDescription", 3, apic(0, "image/jpeg", 3, kEmpty, jpegData(20000)), kJPEG, jpegData(20000)},
        FrameCase{
            "Latin1Description", 3, apic(0, "image/jpeg", 3, latin1("Front cover"), jpegData()), kJPEG, jpegData()},
        FrameCase{"Utf8Description", 4, apic(3, "image/jpeg", 3, latin1("Caf\xC3\xA9"), jpegData()), kJPEG, jpegData()},
        FrameCase{"Utf16Description", 3, apic(1, "image/png", 3, Bytes{0xFF, 0xFE, 'F', 0, 'r', 0, 0, 0}, pngData()),
            kPNG, pngData()},
        // Little-endian "A" then U+4100: 41 00 00 41 holds a zero pair that is no unit.
        FrameCase{"Utf16DescriptionWithAZeroPairAcrossUnits", 3,
            apic(1, "image/jpeg", 3, Bytes{0xFF, 0xFE, 0x41, 0x00, 0x00, 0x41, 0x00, 0x00}, jpegData()), kJPEG,
            jpegData()},
        FrameCase{"Utf16BigEndianDescription", 4, apic(2, "image/jpeg", 3, Bytes{0, 'F', 0, 0}, jpegData()), kJPEG,
            jpegData()},
        FrameCase{"Utf16EmptyDescription", 4, apic(1, "image/jpeg", 0, Bytes{0, 0}, jpegData()), kJPEG, jpegData()},
        FrameCase{"PngWithImageJpg", 3, apic(0, "image/jpg", 3, kEmpty, pngData()), kPNG, pngData()},
        FrameCase{"BmpWithAnyMime", 3, apic(0, "image/x-ms-bmp", 3, latin1("b"), bmpData()), kBMP, bmpData()},
        FrameCase{"JpegWithUnknownMime", 3, apic(0, "image/pjpeg", 3, latin1("d"), jpegData()), kJPEG, jpegData()},
        FrameCase{"PicFormatPngDescribed", 2, pic(0, "PNG", 3, latin1("Cover"), pngData()), kPNG, pngData()},
        FrameCase{"PicFormatJpgPictureType0", 2, pic(0, "JPG", 0, kEmpty, jpegData()), kJPEG, jpegData()},
        FrameCase{"PicFormatJpgPictureType3", 2, pic(0, "JPG", 3, kEmpty, jpegData()), kJPEG, jpegData()}),
    caseName<FrameCase>);

INSTANTIATE_TEST_SUITE_P(FallBack, PictureFrame,
    ::testing::Values(
        // No signature behind the walked fields: the region rules decide, start 13 for image/jpeg.
        FrameCase{"DescribedWithoutSignature", 3,
            apic(0, "image/jpeg", 3, latin1("Front cover"), concat({{0x00, 0x00, 0xFF, 0xD8}, plainData()})), kJPEG,
            tail(concat({latin1("Front cover"), {0x00, 0x00, 0xFF, 0xD8}, plainData()}), 1)},
        FrameCase{"UnknownEncodingSearches", 3,
            apic(7, "image/gif", 3, kEmpty, concat({Bytes(20, 0x47), {0x89, 0x50, 0x4E, 0x47}, plainData()})), kPNG,
            concat({{0x89, 0x50, 0x4E, 0x47}, plainData()})},
        FrameCase{"MimeWithoutEnd", 3, ByteWriter().u8(0).text("image/").bytes(Bytes(200, 0x47)), 0, {}},
        FrameCase{"DescriptionWithoutEnd", 3, apic(0, "image/gif", 3, Bytes(200, 0x47), {}), 0, {}}),
    caseName<FrameCase>);

TEST(PictureFrames, AFrameWithoutPictureKeepsThePreviousOne)
{
    const audioRecord record = readTag(id3Tag(3,
        {id3Frame(3, "APIC", apic(0, "image/jpeg", 3, kEmpty, jpegData())),
            id3Frame(3, "APIC", apic(0, "image/gif", 4, kEmpty, plainData()))}));
    EXPECT_EQ(record.cover.format, kJPEG);
    EXPECT_EQ(pictureOf(record), jpegData());
}

TEST(PictureFrames, TooSmallFramesStoreNothing)
{
    // Content of 100 bytes: a region of 99 behind the encoding byte.
    const Bytes small = apic(0, "image/jpeg", 3, kEmpty, jpegData(86));
    ASSERT_EQ(small.size(), 100u);
    EXPECT_FALSE(readTag(id3Tag(3, {id3Frame(3, "APIC", small)})).cover.bytes.has_value());
    const Bytes enough = apic(0, "image/jpeg", 3, kEmpty, jpegData(87));
    EXPECT_EQ(pictureOf(readTag(id3Tag(3, {id3Frame(3, "APIC", enough)}))), jpegData(87));
}

TEST(PictureFrames, ALargerFrameThanTheCacheWindowIsReadWhole)
{
    const ScopedReaderCacheCapacity capacity(4096);
    const Bytes data = jpegData(200000);
    const audioRecord record = readTag(id3Tag(3, {id3Frame(3, "APIC", apic(0, "image/jpeg", 3, kEmpty, data))}));
    EXPECT_EQ(pictureOf(record), data);
}

TEST(PictureFrames, AFrameRunningPastTheEndOfTheFileStoresNothing)
{
    Bytes tag = id3Tag(3, {id3Frame(3, "APIC", apic(0, "image/jpeg", 3, kEmpty, jpegData()))});
    tag.pop_back();
    EXPECT_FALSE(readTag(tag).cover.bytes.has_value());
}

TEST(PictureFrames, ContentAnswers)
{
    audioRecord record;
    EXPECT_EQ(
        id3v2ReadPictureContent(&record, Handle(apic(0, "image/jpeg", 3, latin1("Front"), jpegData())), false), 0);
    EXPECT_EQ(pictureOf(record), jpegData());
    EXPECT_EQ(id3v2ReadPictureContent(&record, Handle(apic(0, "image/gif", 3, kEmpty, plainData())), false), -2);
    EXPECT_EQ(id3v2ReadPictureContent(&record, Handle(Bytes{}), false), -1);
    EXPECT_EQ(id3v2ReadPictureContent(&record, Handle(), false), -1);
    EXPECT_EQ(pictureOf(record), jpegData());
}

struct HeadLengthCase {
    const char* name;
    Bytes picture;
    size_t count;  // the first bytes at hand
    uint64_t expected;
};

class PictureHeadLength : public ::testing::TestWithParam<HeadLengthCase> { };

TEST_P(PictureHeadLength, ReachesThroughTheFrameHeader)
{
    const HeadLengthCase& c = GetParam();
    EXPECT_EQ(amdPictureHeadLength(c.picture.data(), c.count, c.picture.size()), c.expected);
}

Bytes jpegWithFillBytes()
{
    return concat({Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF}, tail(jpegPicture(300, 20, 64, 48), 2)});
}

Bytes jpegScanFirst() { return concat({Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, Bytes(200, 0x5A)}); }

INSTANTIATE_TEST_SUITE_P(Pictures, PictureHeadLength,
    ::testing::Values(HeadLengthCase{"PngHeaderIsAtTheStart", pngData(), 200, 200},
        HeadLengthCase{"JpegFrameHeaderInReach", jpegPicture(5000, 100, 64, 48), 4096, 4096},
        HeadLengthCase{"JpegFrameHeaderBehindALongSegment", jpegPicture(50000, 20000, 64, 48), 4096,
            jpegPictureFrameHeaderAt(20000) + 10},
        HeadLengthCase{"JpegSegmentHeaderCutAtTheEnd", jpegPicture(50000, 20000, 64, 48), 20005,
            jpegPictureFrameHeaderAt(20000) + 10},
        HeadLengthCase{"FillBytesBeforeAMarker", jpegWithFillBytes(), 100, 100},
        HeadLengthCase{"ScanWithoutAFrameHeader", jpegScanFirst(), 100, 100},
        HeadLengthCase{"ASegmentClaimingMoreThanThePictureEndsAtIt",
            concat({Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0}, Bytes(4000, 0x45)}), 1000, 4006}),
    caseName<HeadLengthCase>);

// A file of an ID3v2.3 tag (title, a JPEG cover, album) and MPEG frames.
Bytes songWithCover(const Bytes& picture)
{
    const Bytes tag = id3Tag(3,
        {id3Frame(3, "TIT2", id3Text(0, "Before")), id3Frame(3, "APIC", apic(0, "image/jpeg", 3, kEmpty, picture)),
            id3Frame(3, "TALB", id3Text(0, "After"))});
    Bytes frames(417 * 8, 0);
    for (size_t at = 0; at < frames.size(); at += 417)
        std::copy_n(Bytes{0xFF, 0xFB, 0x90, 0x00}.begin(), 4, frames.begin() + static_cast<std::ptrdiff_t>(at));
    return concat({tag, frames});
}

struct CoverRead {
    audioRecord record;
    uint64_t bytesRead = 0;
    int reads = 0;
};

CoverRead readSong(const Bytes& file, uint8_t wanted)
{
    MemoryFiles files;
    const NMBStringRef path = files.add("song.mp3", file);
    files.resetCounts();
    CoverRead read;
    EXPECT_TRUE(mpegGetFileInfo(path, &read.record, amdReadRequest{.picture = wanted}));
    read.bytesRead = files.bytesRead();
    read.reads = files.reads();
    return read;
}

class PictureHead : public ::testing::TestWithParam<size_t> { };

TEST_P(PictureHead, KeepsTheSizeAndTheFirstBytesThroughTheFrameHeader)
{
    const size_t appLength = GetParam();
    const Bytes picture = jpegPicture(300000, appLength, 640, 480);
    const Bytes file = songWithCover(picture);

    const CoverRead whole = readSong(file, amdPictureWhole);
    EXPECT_EQ(pictureOf(whole.record), picture);
    EXPECT_EQ(whole.record.cover.size, picture.size());

    const CoverRead head = readSong(file, amdPictureHead);
    EXPECT_EQ(head.record.cover.format, kJPEG);
    EXPECT_EQ(head.record.cover.size, picture.size());
    const Bytes kept = pictureOf(head.record);
    ASSERT_GE(kept.size(), jpegPictureFrameHeaderAt(appLength) + 10);
    EXPECT_LT(kept.size(), picture.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), picture.begin()));
    // The frames on both sides of the picture are still read; the picture's bulk is not.
    EXPECT_EQ(NMBStringCopyUTF8Text(head.record.title), "Before");
    EXPECT_EQ(NMBStringCopyUTF8Text(head.record.album), "After");
    EXPECT_LT(head.bytesRead, appLength + 3 * kReaderCacheCapacity);
    EXPECT_LT(head.bytesRead, whole.bytesRead / 2);

    const CoverRead none = readSong(file, amdPictureNone);
    EXPECT_FALSE(none.record.cover.bytes.has_value());
    EXPECT_EQ(none.record.cover.size, 0u);
    EXPECT_EQ(NMBStringCopyUTF8Text(none.record.title), "Before");
    EXPECT_EQ(NMBStringCopyUTF8Text(none.record.album), "After");
    EXPECT_LT(none.bytesRead, appLength + 3 * kReaderCacheCapacity);
}

// Several picture frames: the first front cover is kept, else the first picture, whether the
// pictures are read whole or only their heads.
struct ChoiceCase {
    std::string name;
    int major;
    std::vector<uint8_t> types;  // one picture frame of each type, in this order
    size_t kept;                 // the index of the picture the record keeps
};

void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << row.name; }

class PictureChoice : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(PictureChoice, KeepsTheFrontCoverElseTheFirstPicture)
{
    const ChoiceCase& c = GetParam();
    Bytes frames;
    std::vector<Bytes> pictures;
    for (size_t i = 0; i < c.types.size(); ++i) {
        // Pictures of their own size and format, so that the kept one is told apart.
        pictures.push_back(i % 2 == 0 ? jpegData(300 + 10 * i) : pngData(300 + 10 * i));
        const std::string_view mime = i % 2 == 0 ? "image/jpeg" : "image/png";
        const Bytes frame = c.major == 2
            ? id3Frame(2, "PIC", pic(0, i % 2 == 0 ? "JPG" : "PNG", c.types[i], kEmpty, pictures[i]))
            : id3Frame(c.major, "APIC", apic(0, mime, c.types[i], latin1("d"), pictures[i]));
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    Bytes audio(417 * 8, 0);
    for (size_t at = 0; at < audio.size(); at += 417)
        std::copy_n(Bytes{0xFF, 0xFB, 0x90, 0x00}.begin(), 4, audio.begin() + static_cast<std::ptrdiff_t>(at));
    const Bytes file = concat({id3Tag(c.major, {frames}), audio});
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead}) {
        const CoverRead read = readSong(file, wanted);
        EXPECT_EQ(pictureOf(read.record), pictures[c.kept]) << "request " << int{wanted};
        EXPECT_EQ(read.record.cover.size, pictures[c.kept].size()) << "request " << int{wanted};
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, PictureChoice,
    ::testing::Values(ChoiceCase{"FrontThenBack", 3, {3, 4}, 0}, ChoiceCase{"BackThenFront", 3, {4, 3}, 1},
        ChoiceCase{"BackArtistFrontLeaflet", 4, {4, 8, 3, 5}, 2}, ChoiceCase{"NoFrontKeepsTheFirst", 3, {4, 8, 0}, 0},
        ChoiceCase{"TwoFrontsKeepTheFirst", 4, {0, 3, 3}, 1}, ChoiceCase{"PicFramesBackThenFront", 2, {4, 3}, 1}),
    caseName<ChoiceCase>);

INSTANTIATE_TEST_SUITE_P(SegmentsBeforeTheFrame, PictureHead, ::testing::Values(0u, 5000u, 60000u));

TEST(PictureHead, AFrameThatClaimsMoreThanTheFileIsNoPicture)
{
    Bytes file = songWithCover(jpegPicture(300000, 0, 640, 480));
    file.resize(100000);
    MemoryFiles files;
    const NMBStringRef path = files.add("song.mp3", file);
    audioRecord record;
    mpegGetFileInfo(path, &record, amdReadRequest{.picture = amdPictureHead});
    EXPECT_FALSE(record.cover.bytes.has_value());
    EXPECT_EQ(record.cover.size, 0u);
}

}  // namespace
