#include "metadata/tags/pictures.h"
#include "support/caseNames.h"
#include "support/pictureBytes.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pictureBytes;

struct PictureCase {
    std::string name;
    Bytes bytes;
    uint32_t type;  // 0: no known format
    std::optional<PictureDimensions> expected;
};

// GIF and WebP are listed among a file's pictures but never kept as its cover.
bool isCoverFormat(uint32_t type)
{
    return type == kPictureTypeJPEG || type == kPictureTypePNG || type == kPictureTypeBMP;
}

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

std::optional<PictureDimensions> size(uint32_t width, uint32_t height) { return PictureDimensions{width, height}; }

// An EXIF block whose embedded thumbnail has a frame header of its own.
Bytes exifWithThumbnail()
{
    const Bytes thumbnail = jpegOf({startOfFrame(0xC0, 160, 120)});
    return jpegSegment(0xE1, ByteWriter().text("Exif").u8(0).u8(0).bytes(thumbnail));
}

class PictureHeader : public ::testing::TestWithParam<PictureCase> { };

TEST_P(PictureHeader, GivesTheFormatAndThePixelSize)
{
    const PictureCase& c = GetParam();
    EXPECT_EQ(amdPictureFormatOfSignature(c.bytes.data(), c.bytes.size()), c.type);
    EXPECT_EQ(amdPictureTypeOfSignature(c.bytes.data(), c.bytes.size()), isCoverFormat(c.type) ? c.type : 0);
    EXPECT_EQ(pictureDimensionsOfBytes(c.bytes), c.expected);
    EXPECT_EQ(pictureDimensions(Handle(c.bytes)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Accepted, PictureHeader,
    ::testing::Values(PictureCase{"JpegBaseline", baselineJpeg(500, 500), kPictureTypeJPEG, size(500, 500)},
        PictureCase{"JpegWidthAndHeightNotSwapped", baselineJpeg(64, 48), kPictureTypeJPEG, size(64, 48)},
        PictureCase{
            "JpegExtended", jpegOf({jfifApp0(), startOfFrame(0xC1, 300, 200)}), kPictureTypeJPEG, size(300, 200)},
        PictureCase{
            "JpegProgressive", jpegOf({jfifApp0(), startOfFrame(0xC2, 640, 480)}), kPictureTypeJPEG, size(640, 480)},
        PictureCase{"JpegLossless", jpegOf({startOfFrame(0xC3, 1, 1)}), kPictureTypeJPEG, size(1, 1)},
        PictureCase{"JpegArithmetic", jpegOf({startOfFrame(0xC9, 17, 33)}), kPictureTypeJPEG, size(17, 33)},
        PictureCase{
            "JpegLargestSize", jpegOf({startOfFrame(0xCF, 65535, 65535)}), kPictureTypeJPEG, size(65535, 65535)},
        PictureCase{"JpegTablesBeforeTheFrameAreSkipped",
            jpegOf({huffmanTable(), jpegSegment(0xCC, ByteWriter().be16(0x0101).be16(0x0202).be16(0x0303)),  // DAC
                jpegSegment(0xC8, ByteWriter().be16(0x0404).be16(0x0505).be16(0x0606)),                      // JPG
                startOfFrame(0xC0, 20, 10)}),
            kPictureTypeJPEG, size(20, 10)},
        PictureCase{"JpegThumbnailInExifIsNotTheFrame", jpegOf({exifWithThumbnail(), startOfFrame(0xC0, 1024, 768)}),
            kPictureTypeJPEG, size(1024, 768)},
        PictureCase{"JpegFillBytesBeforeAMarker",
            concat({ByteWriter().be16(0xFFD8).bytes({0xFF, 0xFF, 0xFF}), startOfFrame(0xC0, 8, 6)}), kPictureTypeJPEG,
            size(8, 6)},
        PictureCase{"JpegStandaloneMarkersBeforeTheFrame",
            concat({ByteWriter().be16(0xFFD8).be16(0xFF01).be16(0xFFD0), startOfFrame(0xC0, 8, 6)}), kPictureTypeJPEG,
            size(8, 6)},
        PictureCase{"JpegFrameAtTheVeryEnd", ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 5, 7)),
            kPictureTypeJPEG, size(5, 7)},
        PictureCase{"Png", png(32, 32), kPictureTypePNG, size(32, 32)},
        PictureCase{"PngWidthAndHeightNotSwapped", png(500, 300), kPictureTypePNG, size(500, 300)},
        PictureCase{"PngLargestSize", png(0x7FFFFFFF, 1), kPictureTypePNG, size(0x7FFFFFFF, 1)},
        PictureCase{"PngIhdrAlone", concat({pngSignature(), ihdr(3, 4)}), kPictureTypePNG, size(3, 4)},
        PictureCase{"BmpBottomUp", bmpInfo(500, 300), kPictureTypeBMP, size(500, 300)},
        PictureCase{"BmpTopDown", bmpInfo(64, -48), kPictureTypeBMP, size(64, 48)},
        PictureCase{"BmpLargestTopDown", bmpInfo(1, -0x7FFFFFFF), kPictureTypeBMP, size(1, 0x7FFFFFFF)},
        PictureCase{"BmpV5Header", bmpInfo(40, 30, 124), kPictureTypeBMP, size(40, 30)},
        PictureCase{"BmpCoreHeader", bmpCore(320, 200), kPictureTypeBMP, size(320, 200)},
        PictureCase{"BmpCoreHeaderSizesAreUnsigned", bmpCore(0xFFFF, 0x8000), kPictureTypeBMP, size(0xFFFF, 0x8000)},
        PictureCase{"Gif", ByteWriter().text("GIF89a").le16(10).le16(10).fill(20), kPictureTypeGIF, size(10, 10)},
        PictureCase{"Gif87a", gif(38, 22, "87a"), kPictureTypeGIF, size(38, 22)},
        PictureCase{"GifWidthAndHeightNotSwapped", gif(64, 48), kPictureTypeGIF, size(64, 48)},
        PictureCase{"GifLargestScreen", gif(0xFFFF, 0xFFFF), kPictureTypeGIF, size(0xFFFF, 0xFFFF)},
        PictureCase{"GifScreenAloneIsEnough", cutTo(gif(38, 22), 10), kPictureTypeGIF, size(38, 22)},
        PictureCase{"WebpLossy", webpLossy(38, 22), kPictureTypeWebP, size(38, 22)},
        // The top two bits of each 16-bit field scale the picture on display; they are no size.
        PictureCase{"WebpLossyScaleBitsAreNoSize", webpLossy(0xC000 | 38, 0x4000 | 22), kPictureTypeWebP, size(38, 22)},
        PictureCase{"WebpLossyLargest", webpLossy(0x3FFF, 0x3FFF), kPictureTypeWebP, size(0x3FFF, 0x3FFF)},
        PictureCase{"WebpLossless", webpLossless(38, 22), kPictureTypeWebP, size(38, 22)},
        PictureCase{"WebpLosslessSmallest", webpLossless(1, 1), kPictureTypeWebP, size(1, 1)},
        PictureCase{"WebpLosslessLargest", webpLossless(16384, 16384), kPictureTypeWebP, size(16384, 16384)},
        PictureCase{"WebpExtended", webpExtended(38, 22), kPictureTypeWebP, size(38, 22)},
        PictureCase{"WebpExtendedWideCanvas", webpExtended(0x1000000, 255), kPictureTypeWebP, size(0x1000000, 255)},
        PictureCase{"WebpExtendedLargestArea", webpExtended(65537, 65535), kPictureTypeWebP, size(65537, 65535)}),
    caseName<PictureCase>);

INSTANTIATE_TEST_SUITE_P(Rejected, PictureHeader,
    ::testing::Values(PictureCase{"Empty", {}, 0, std::nullopt},
        PictureCase{"GifOfNoKnownVersion", gif(38, 22, "88a"), 0, std::nullopt},
        PictureCase{"PlainText", ByteWriter().text("not a picture at all"), 0, std::nullopt},
        PictureCase{"JpegStartOnly", ByteWriter().be16(0xFFD8).u8(0xFF), kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegNoFrameBeforeTheScan", jpegOf({jfifApp0(), startOfScan(), startOfFrame(0xC0, 8, 8)}),
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegEndBeforeAnyFrame", concat({jpegOf({jfifApp0()}), startOfFrame(0xC0, 8, 8)}), kPictureTypeJPEG,
            std::nullopt},
        PictureCase{"JpegSegmentLongerThanTheBlock",
            ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(0xFFFF).text("JFIF").fill(10), kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegSegmentLengthZero", ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(0).fill(40, 0xFF),
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegSegmentLengthOne", ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(1).fill(40, 0xFF),
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegGarbageWhereAMarkerBelongs",
            concat({ByteWriter().be16(0xFFD8), jfifApp0(), ByteWriter().u8(0x00), startOfFrame(0xC0, 8, 8)}),
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegFrameHeaderTooShort",
            jpegOf({jpegSegment(0xC0, ByteWriter().u8(8).be16(48).be16(64))}),  // no component count
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegFrameCutShort", cutTo(ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 64, 48)), 10),
            kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegFrameLongerThanTheBlock",
            cutTo(ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 64, 48)), 2 + 4 + 6 + 1), kPictureTypeJPEG,
            std::nullopt},
        PictureCase{"JpegHeightFromALaterDnl", jpegOf({startOfFrame(0xC0, 64, 0)}), kPictureTypeJPEG, std::nullopt},
        PictureCase{"JpegWidthZero", jpegOf({startOfFrame(0xC0, 0, 48)}), kPictureTypeJPEG, std::nullopt},
        PictureCase{"PngIhdrOfTheWrongLength",
            concat({pngSignature(), pngChunk("IHDR", ByteWriter().be32(32).be32(32).fill(4))}), kPictureTypePNG,
            std::nullopt},
        PictureCase{"PngOtherChunkFirst",
            concat({pngSignature(), pngChunk("gAMA", ByteWriter().be32(45455)), ihdr(32, 32)}), kPictureTypePNG,
            std::nullopt},
        PictureCase{"PngIhdrCutShort", cutTo(png(32, 32), 8 + 8 + 12), kPictureTypePNG, std::nullopt},
        PictureCase{"PngWidthZero", png(0, 32), kPictureTypePNG, std::nullopt},
        PictureCase{"PngHeightZero", png(32, 0), kPictureTypePNG, std::nullopt},
        PictureCase{"PngWidthBeyondTheLimit", png(0x80000000, 1), kPictureTypePNG, std::nullopt},
        PictureCase{"PngSignatureOnly", pngSignature(), kPictureTypePNG, std::nullopt},
        PictureCase{
            "BmpHeaderSizeBeyondTheBlock", withByte(bmpInfo(8, 8), 14 + 3, 0xFF), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpHeaderSizeOfNoKnownHeader", withByte(bmpInfo(8, 8), 14, 39), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpInfoHeaderCutShort", cutTo(bmpInfo(8, 8), 14 + 39), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpCoreHeaderCutShort", cutTo(bmpCore(8, 8), 14 + 11), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpFileHeaderOnly", cutTo(bmpInfo(8, 8), 14), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpNegativeWidth", bmpInfo(-8, 8), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpHeightOfNoMagnitude", bmpInfo(8, INT32_MIN), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpWidthZero", bmpInfo(0, 8), kPictureTypeBMP, std::nullopt},
        PictureCase{"BmpHeightZero", bmpCore(8, 0), kPictureTypeBMP, std::nullopt},
        PictureCase{"GifSignatureOnly", cutTo(gif(38, 22), 6), kPictureTypeGIF, std::nullopt},
        PictureCase{"GifScreenCutShort", cutTo(gif(38, 22), 9), kPictureTypeGIF, std::nullopt},
        PictureCase{"GifWidthZero", gif(0, 22), kPictureTypeGIF, std::nullopt},
        PictureCase{"GifHeightZero", gif(38, 0), kPictureTypeGIF, std::nullopt},
        PictureCase{"RiffOfAnotherKind", withByte(webpLossy(38, 22), 8, 'A'), 0, std::nullopt},
        PictureCase{"WebpRiffHeaderOnly", cutTo(webpLossy(38, 22), 12), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLossyCutInItsSizes", cutTo(webpLossy(38, 22), 29), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLossyNotAKeyFrame", webpLossy(38, 22, 0x000351), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLossyWrongStartCode", withByte(webpLossy(38, 22), 24, 0x02), kPictureTypeWebP, std::nullopt},
        PictureCase{
            "WebpLossyChunkTooSmallForItsHeader", withByte(webpLossy(38, 22), 16, 9), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLossyWidthZero", webpLossy(0x4000, 22), kPictureTypeWebP, std::nullopt},
        PictureCase{
            "WebpLosslessWrongSignature", withByte(webpLossless(38, 22), 20, 0x2E), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLosslessCutInItsSizes", cutTo(webpLossless(38, 22), 24), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpLosslessChunkTooSmallForItsHeader", withByte(webpLossless(38, 22), 16, 4), kPictureTypeWebP,
            std::nullopt},
        PictureCase{"WebpExtendedCutInItsCanvas", cutTo(webpExtended(38, 22), 29), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpExtendedChunkTooSmallForItsHeader", withByte(webpExtended(38, 22), 16, 9), kPictureTypeWebP,
            std::nullopt},
        // The format caps a canvas at 2^32 - 1 pixels; a header over it is hostile, not a picture.
        PictureCase{"WebpExtendedAreaBeyondTheCap", webpExtended(65536, 65536), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpExtendedLargestCanvas", webpExtended(0x1000000, 0x1000000), kPictureTypeWebP, std::nullopt},
        PictureCase{"WebpOtherChunkFirst", webp("ALPH", Bytes(12, 0)), kPictureTypeWebP, std::nullopt}),
    caseName<PictureCase>);

TEST(PictureBlock, NoBlockIsNoPicture)
{
    EXPECT_EQ(amdPictureTypeOfSignature(nullptr, 0), 0u);
    EXPECT_EQ(pictureDimensions(Handle()), std::nullopt);
}

// Every prefix of a picture is a block of its own, so that a read past its end is caught by the
// sanitizer: each gives nothing until the header is whole, and the full size from then on.
TEST(PictureBlock, EveryPrefixGivesNothingOrTheWholeAnswer)
{
    const Bytes pictures[] = {baselineJpeg(64, 48), jpegOf({exifWithThumbnail(), startOfFrame(0xC2, 9, 7)}),
        png(32, 32), bmpInfo(500, -300), bmpInfo(3, 2, 124), bmpCore(12, 13), gif(38, 22), webpLossy(38, 22),
        webpLossless(38, 22), webpExtended(38, 22)};
    for (const Bytes& picture : pictures) {
        const std::optional<PictureDimensions> whole = pictureDimensionsOfBytes(picture);
        ASSERT_TRUE(whole.has_value());
        bool answered = false;
        for (size_t size = 0; size <= picture.size(); ++size) {
            const Bytes prefix(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(size));
            const std::optional<PictureDimensions> got = pictureDimensionsOfBytes(prefix);
            if (answered) {
                EXPECT_EQ(got, whole) << "prefix of " << size << " bytes";
            } else if (got) {
                EXPECT_EQ(got, whole) << "prefix of " << size << " bytes";
                answered = true;
            }
        }
        EXPECT_TRUE(answered);
    }
}

// A head is cut where amdPictureHeadLength says it is enough: the pixel size must then come out
// of the head as out of the whole picture, wherever the bytes at hand ended.
TEST(PictureHead, EnoughForTheHeadIsEnoughForThePixelSize)
{
    const Bytes pictures[] = {baselineJpeg(64, 48), jpegOf({exifWithThumbnail(), startOfFrame(0xC2, 9, 7)}),
        jpegOf({jfifApp0(), huffmanTable(), startOfFrame(0xC1, 300, 200)}), png(32, 32), bmpInfo(5, 3)};
    for (const Bytes& picture : pictures) {
        const std::optional<PictureDimensions> whole = pictureDimensionsOfBytes(picture);
        ASSERT_TRUE(whole.has_value());
        for (size_t count = 0; count <= picture.size(); ++count) {
            if (amdPictureHeadLength(picture.data(), count, picture.size()) > count) continue;
            const Bytes head(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(count));
            if (amdPictureTypeOfSignature(head.data(), head.size()) != kPictureTypeJPEG) continue;
            EXPECT_EQ(pictureDimensionsOfBytes(head), whole) << "head of " << count << " bytes";
        }
    }
}

struct HeadEndCase {
    std::string name;
    Bytes picture;
    size_t count;  // the first bytes at hand, ending inside what a walk that went on would read
};

void PrintTo(const HeadEndCase& c, std::ostream* out) { *out << c.name; }

// Where no frame header can follow, the head asks for nothing more than the bytes at hand.
class PictureHeadEnd : public ::testing::TestWithParam<HeadEndCase> { };

TEST_P(PictureHeadEnd, AsksForNoMore)
{
    const HeadEndCase& c = GetParam();
    const Bytes padded = concat({c.picture, Bytes(100000, 0)});
    EXPECT_EQ(amdPictureHeadLength(padded.data(), c.count, padded.size()), c.count);
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureHeadEnd,
    ::testing::Values(
        // A frame header behind the end of the picture belongs to none: the head ends in its middle.
        HeadEndCase{"EndOfImage", concat({jpegOf({jfifApp0()}), startOfFrame(0xC0, 8, 8)}), 2 + 18 + 2 + 4},
        HeadEndCase{"StartOfScan", jpegOf({jfifApp0(), startOfScan(), startOfFrame(0xC0, 8, 8)}), 2 + 18 + 6},
        // FF 00 is no marker, so what follows is no length to step over.
        HeadEndCase{"StuffedByteForAMarker",
            concat({ByteWriter().be16(0xFFD8), jfifApp0(), ByteWriter().be16(0xFF00).be16(0x7FFF), Bytes(40, 0)}),
            2 + 18 + 8},
        HeadEndCase{"LengthOne", concat({ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(1), Bytes(40, 0)}), 10}),
    caseName<HeadEndCase>);

// Any byte of a header changed to any value must not lead a read out of the block.
TEST(PictureBlock, ChangedBytesStayInsideTheBlock)
{
    const Bytes pictures[] = {baselineJpeg(64, 48), png(32, 32), bmpInfo(500, 300), bmpCore(12, 13), gif(38, 22),
        webpLossy(38, 22), webpLossless(38, 22), webpExtended(38, 22)};
    for (const Bytes& picture : pictures) {
        const size_t header = std::min<size_t>(picture.size(), 64);
        for (size_t offset = 0; offset < header; ++offset) {
            for (const uint8_t value :
                std::initializer_list<uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xC0, 0xD9, 0xDA, 0xFE, 0xFF}) {
                const std::optional<PictureDimensions> got = pictureDimensionsOfBytes(withByte(picture, offset, value));
                if (got) {
                    EXPECT_TRUE(got->width != 0 && got->height != 0) << offset << " " << int{value};
                }
            }
        }
    }
}

struct FixturePicture {
    const char* file;
    size_t offset;
    size_t size;
    uint32_t type;
    PictureDimensions expected;
};

TEST(PictureBlock, CoversOfTheFixtureFiles)
{
    const FixturePicture fixtures[] = {
        {"apic-jpeg-front-cover.mp3", 747, 392, kPictureTypeJPEG, {64, 48}},
        {"apic-png.mp3", 449, 240, kPictureTypePNG, {32, 32}},
    };
    for (const FixturePicture& f : fixtures) {
        const Bytes file = readWholeFile(fixturePath(f.file));
        ASSERT_GE(file.size(), f.offset + f.size) << f.file;
        const Bytes picture(file.begin() + static_cast<std::ptrdiff_t>(f.offset),
            file.begin() + static_cast<std::ptrdiff_t>(f.offset + f.size));
        EXPECT_EQ(amdPictureTypeOfSignature(picture.data(), picture.size()), f.type) << f.file;
        EXPECT_EQ(pictureDimensionsOfBytes(picture), f.expected) << f.file;
    }
}

// Every reader stores its picture through one call: the bytes' signature tells the format unless
// the reader names it, and bytes of no known format leave an earlier cover in place.
struct StoreCase {
    std::string name;
    Bytes bytes;
    uint32_t named;  // 0: told by the bytes
    bool stored;
    uint32_t format;  // the record's afterwards
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class StorePicture : public ::testing::TestWithParam<StoreCase> { };

TEST_P(StorePicture, ReplacesTheCoverOrLeavesIt)
{
    const StoreCase& c = GetParam();
    audioRecord record;
    const Bytes earlier = baselineJpeg(1, 1);
    ASSERT_TRUE(amdStorePicture(&record, Handle(earlier), 500));
    EXPECT_EQ(amdStorePicture(&record, Handle(c.bytes), 9000, c.named), c.stored);
    EXPECT_EQ(record.cover.format, c.format);
    ASSERT_TRUE(record.cover.bytes);
    EXPECT_EQ(*record.cover.bytes, c.stored ? c.bytes : earlier);
    EXPECT_EQ(record.cover.size, c.stored ? 9000u : 500u);
}

INSTANTIATE_TEST_SUITE_P(Rows, StorePicture,
    ::testing::Values(StoreCase{"PngBySignature", png(2, 3), 0, true, kPictureTypePNG},
        StoreCase{"BmpBySignature", bmpCore(2, 3), 0, true, kPictureTypeBMP},
        StoreCase{"UnknownBytesKeepTheEarlierCover", Bytes{'G', 'I', 'F', '8', '9', 'a'}, 0, false, kPictureTypeJPEG},
        StoreCase{"ANamedFormatWinsOverTheBytes", png(2, 3), kPictureTypeJPEG, true, kPictureTypeJPEG},
        StoreCase{"ANamedFormatNeedsNoSignature", Bytes{0, 0, 0xFF, 0xFE}, kPictureTypeJPEG, true, kPictureTypeJPEG}),
    caseName<StoreCase>);

TEST(StorePicture, NoBytesLeaveTheRecordAlone)
{
    audioRecord record;
    EXPECT_FALSE(amdStorePicture(&record, Handle(), 10));
    EXPECT_FALSE(record.cover.bytes);
    EXPECT_EQ(record.cover.size, 0u);
    EXPECT_FALSE(amdStorePicture(nullptr, Handle(png(1, 1)), 10));
}

// Tags name a picture's format by MIME type; only the exact names of the formats a record holds
// count, since a reader takes a type from the name alone when the bytes do not say.
struct MimeCase {
    std::string name;
    std::string_view mime;
    uint32_t type;    // as a cover's format
    uint32_t format;  // as a listed picture's
};

void PrintTo(const MimeCase& c, std::ostream* out) { *out << c.name; }

class MimeType : public ::testing::TestWithParam<MimeCase> { };

TEST_P(MimeType, NamesTheFormat)
{
    EXPECT_EQ(amdPictureTypeOfMime(GetParam().mime), GetParam().type);
    EXPECT_EQ(amdPictureFormatOfMime(GetParam().mime), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Rows, MimeType,
    ::testing::Values(MimeCase{"Jpeg", "image/jpeg", kPictureTypeJPEG, kPictureTypeJPEG},
        MimeCase{"Jpg", "image/jpg", kPictureTypeJPEG, kPictureTypeJPEG},
        MimeCase{"Png", "image/png", kPictureTypePNG, kPictureTypePNG},
        MimeCase{"Bmp", "image/bmp", kPictureTypeBMP, kPictureTypeBMP},
        MimeCase{"Gif", "image/gif", 0, kPictureTypeGIF}, MimeCase{"Webp", "image/webp", 0, kPictureTypeWebP},
        MimeCase{"UpperCase", "image/PNG", 0, 0}, MimeCase{"Prefix", "image/pn", 0, 0},
        MimeCase{"Longer", "image/pngx", 0, 0}, MimeCase{"Empty", "", 0, 0}),
    caseName<MimeCase>);

// The names the JSON output gives: the format's short name, and the type's name as ID3v2 and FLAC
// number them, with nothing past the last one they define.
TEST(PictureNames, FormatsAndTypes)
{
    const std::pair<uint32_t, const char*> formats[] = {{kPictureTypeJPEG, "JPEG"}, {kPictureTypePNG, "PNG"},
        {kPictureTypeGIF, "GIF"}, {kPictureTypeWebP, "WebP"}, {kPictureTypeBMP, "BMP"}, {0, nullptr},
        {fourCharCode("TIFF"), nullptr}};
    for (const auto& [format, name] : formats) EXPECT_STREQ(amdPictureFormatName(format), name) << format;
    const std::pair<uint8_t, const char*> types[] = {{0, "other"}, {1, "file icon"}, {3, "front cover"},
        {4, "back cover"}, {8, "artist"}, {17, "a bright coloured fish"}, {20, "publisher logotype"}, {21, nullptr},
        {255, nullptr}};
    for (const auto& [type, name] : types) EXPECT_STREQ(amdPictureTypeName(type), name) << int{type};
}

}  // namespace

namespace {

// Every picture of a file is listed by one call: the format by the bytes, else by the MIME type;
// the pixel size only from bytes that reach through it.
struct ListCase {
    std::string name;
    Bytes head;
    std::string_view mime;
    uint32_t format;
    uint32_t width;
    uint32_t height;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ListPicture : public ::testing::TestWithParam<ListCase> { };

TEST_P(ListPicture, GivesFormatAndSize)
{
    const ListCase& c = GetParam();
    audioRecord record;
    ASSERT_TRUE(amdListPicture(&record, 4, NMBStringFromLiteral("Back"), c.head, 70000, c.mime));
    ASSERT_EQ(record.extras.pictures.size(), 1u);
    const recordPicture& picture = record.extras.pictures[0];
    EXPECT_EQ(picture.type, 4);
    EXPECT_EQ(NMBStringCopyUTF8Text(picture.description), "Back");
    EXPECT_EQ(picture.format, c.format);
    EXPECT_EQ(picture.size, 70000u);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_FALSE(record.cover.bytes);  // listing keeps no cover
}

INSTANTIATE_TEST_SUITE_P(Rows, ListPicture,
    ::testing::Values(ListCase{"Jpeg", baselineJpeg(64, 48), "", kPictureTypeJPEG, 64, 48},
        ListCase{"Gif", gif(38, 22), "image/gif", kPictureTypeGIF, 38, 22},
        ListCase{"WebpByItsBytesWhateverTheMime", webpLossless(38, 22), "image/png", kPictureTypeWebP, 38, 22},
        ListCase{"NoHeadReadTakesTheMime", {}, "image/webp", kPictureTypeWebP, 0, 0},
        ListCase{"CutHeadGivesNoSize", cutTo(webpExtended(38, 22), 20), "", kPictureTypeWebP, 0, 0},
        ListCase{"UnknownBytesAndMime", Bytes(40, 0x42), "image/tiff", 0, 0, 0}),
    caseName<ListCase>);

// However many pictures a file claims, the list stops at its cap and says so.
TEST(ListPicture, StopsAtTheCap)
{
    audioRecord record;
    const Bytes head = gif(1, 1);
    for (size_t i = 0; i < kMaxPictures; ++i) ASSERT_TRUE(amdListPicture(&record, 3, {}, head, 10)) << i;
    EXPECT_FALSE(amdListPicture(&record, 3, {}, head, 10));
    EXPECT_EQ(record.extras.pictures.size(), kMaxPictures);
    EXPECT_FALSE(amdListPicture(nullptr, 3, {}, head, 10));
}

// Each list of the record has its cap, and one call adds to any of them.
TEST(RecordLists, EachStopsAtItsCap)
{
    recordExtras extras;
    const auto fill = [&extras](auto member, size_t cap, auto item) {
        auto& list = extras.*member;
        for (size_t i = 0; i < cap; ++i) ASSERT_TRUE(amdAppendCapped(&list, decltype(item)(item), cap));
        EXPECT_FALSE(amdAppendCapped(&list, decltype(item)(item), cap));
        EXPECT_EQ(list.size(), cap);
    };
    fill(&recordExtras::chapters, kMaxChapters, recordChapter{});
    fill(&recordExtras::pictures, kMaxPictures, recordPicture{});
    fill(&recordExtras::syncedLyrics, kMaxSyncedLines, recordSyncedLine{});
    fill(&recordExtras::tags, kMaxTagItems, recordTagItem{});
}

}  // namespace
