#include "display/pictureInfo.h"

#include "display/pictureBytes.h"
#include "support/caseNames.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pictureBytes;

struct PictureCase {
    std::string name;
    Bytes bytes;
    PictureFormat format;
    std::optional<PictureDimensions> expected;
};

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
    EXPECT_EQ(pictureFormatOfBytes(c.bytes), c.format);
    EXPECT_EQ(pictureFormat(Handle(c.bytes)), c.format);
    EXPECT_EQ(pictureDimensionsOfBytes(c.bytes), c.expected);
    EXPECT_EQ(pictureDimensions(Handle(c.bytes)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Accepted, PictureHeader,
    ::testing::Values(PictureCase{"JpegBaseline", baselineJpeg(500, 500), PictureFormat::jpeg, size(500, 500)},
        PictureCase{"JpegWidthAndHeightNotSwapped", baselineJpeg(64, 48), PictureFormat::jpeg, size(64, 48)},
        PictureCase{
            "JpegExtended", jpegOf({jfifApp0(), startOfFrame(0xC1, 300, 200)}), PictureFormat::jpeg, size(300, 200)},
        PictureCase{
            "JpegProgressive", jpegOf({jfifApp0(), startOfFrame(0xC2, 640, 480)}), PictureFormat::jpeg, size(640, 480)},
        PictureCase{"JpegLossless", jpegOf({startOfFrame(0xC3, 1, 1)}), PictureFormat::jpeg, size(1, 1)},
        PictureCase{"JpegArithmetic", jpegOf({startOfFrame(0xC9, 17, 33)}), PictureFormat::jpeg, size(17, 33)},
        PictureCase{
            "JpegLargestSize", jpegOf({startOfFrame(0xCF, 65535, 65535)}), PictureFormat::jpeg, size(65535, 65535)},
        PictureCase{"JpegTablesBeforeTheFrameAreSkipped",
            jpegOf({huffmanTable(), jpegSegment(0xCC, ByteWriter().be16(0x0101).be16(0x0202).be16(0x0303)),  // DAC
                jpegSegment(0xC8, ByteWriter().be16(0x0404).be16(0x0505).be16(0x0606)),                      // JPG
                startOfFrame(0xC0, 20, 10)}),
            PictureFormat::jpeg, size(20, 10)},
        PictureCase{"JpegThumbnailInExifIsNotTheFrame", jpegOf({exifWithThumbnail(), startOfFrame(0xC0, 1024, 768)}),
            PictureFormat::jpeg, size(1024, 768)},
        PictureCase{"JpegFillBytesBeforeAMarker",
            concat({ByteWriter().be16(0xFFD8).bytes({0xFF, 0xFF, 0xFF}), startOfFrame(0xC0, 8, 6)}),
            PictureFormat::jpeg, size(8, 6)},
        PictureCase{"JpegStandaloneMarkersBeforeTheFrame",
            concat({ByteWriter().be16(0xFFD8).be16(0xFF01).be16(0xFFD0), startOfFrame(0xC0, 8, 6)}),
            PictureFormat::jpeg, size(8, 6)},
        PictureCase{"JpegFrameAtTheVeryEnd", ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 5, 7)),
            PictureFormat::jpeg, size(5, 7)},
        PictureCase{"Png", png(32, 32), PictureFormat::png, size(32, 32)},
        PictureCase{"PngWidthAndHeightNotSwapped", png(500, 300), PictureFormat::png, size(500, 300)},
        PictureCase{"PngLargestSize", png(0x7FFFFFFF, 1), PictureFormat::png, size(0x7FFFFFFF, 1)},
        PictureCase{"PngIhdrAlone", concat({pngSignature(), ihdr(3, 4)}), PictureFormat::png, size(3, 4)},
        PictureCase{"BmpBottomUp", bmpInfo(500, 300), PictureFormat::bmp, size(500, 300)},
        PictureCase{"BmpTopDown", bmpInfo(64, -48), PictureFormat::bmp, size(64, 48)},
        PictureCase{"BmpLargestTopDown", bmpInfo(1, -0x7FFFFFFF), PictureFormat::bmp, size(1, 0x7FFFFFFF)},
        PictureCase{"BmpV5Header", bmpInfo(40, 30, 124), PictureFormat::bmp, size(40, 30)},
        PictureCase{"BmpCoreHeader", bmpCore(320, 200), PictureFormat::bmp, size(320, 200)},
        PictureCase{
            "BmpCoreHeaderSizesAreUnsigned", bmpCore(0xFFFF, 0x8000), PictureFormat::bmp, size(0xFFFF, 0x8000)}),
    caseName<PictureCase>);

INSTANTIATE_TEST_SUITE_P(Rejected, PictureHeader,
    ::testing::Values(PictureCase{"Empty", {}, PictureFormat::unknown, std::nullopt},
        PictureCase{
            "Gif", ByteWriter().text("GIF89a").le16(10).le16(10).fill(20), PictureFormat::unknown, std::nullopt},
        PictureCase{"PlainText", ByteWriter().text("not a picture at all"), PictureFormat::unknown, std::nullopt},
        PictureCase{"JpegStartOnly", ByteWriter().be16(0xFFD8).u8(0xFF), PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegNoFrameBeforeTheScan", jpegOf({jfifApp0(), startOfScan(), startOfFrame(0xC0, 8, 8)}),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegEndBeforeAnyFrame", concat({jpegOf({jfifApp0()}), startOfFrame(0xC0, 8, 8)}),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegSegmentLongerThanTheBlock",
            ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(0xFFFF).text("JFIF").fill(10), PictureFormat::jpeg,
            std::nullopt},
        PictureCase{"JpegSegmentLengthZero", ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(0).fill(40, 0xFF),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegSegmentLengthOne", ByteWriter().be16(0xFFD8).be16(0xFFE0).be16(1).fill(40, 0xFF),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegGarbageWhereAMarkerBelongs",
            concat({ByteWriter().be16(0xFFD8), jfifApp0(), ByteWriter().u8(0x00), startOfFrame(0xC0, 8, 8)}),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegFrameHeaderTooShort",
            jpegOf({jpegSegment(0xC0, ByteWriter().u8(8).be16(48).be16(64))}),  // no component count
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegFrameCutShort", cutTo(ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 64, 48)), 10),
            PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegFrameLongerThanTheBlock",
            cutTo(ByteWriter().be16(0xFFD8).bytes(startOfFrame(0xC0, 64, 48)), 2 + 4 + 6 + 1), PictureFormat::jpeg,
            std::nullopt},
        PictureCase{"JpegHeightFromALaterDnl", jpegOf({startOfFrame(0xC0, 64, 0)}), PictureFormat::jpeg, std::nullopt},
        PictureCase{"JpegWidthZero", jpegOf({startOfFrame(0xC0, 0, 48)}), PictureFormat::jpeg, std::nullopt},
        PictureCase{"PngIhdrOfTheWrongLength",
            concat({pngSignature(), pngChunk("IHDR", ByteWriter().be32(32).be32(32).fill(4))}), PictureFormat::png,
            std::nullopt},
        PictureCase{"PngOtherChunkFirst",
            concat({pngSignature(), pngChunk("gAMA", ByteWriter().be32(45455)), ihdr(32, 32)}), PictureFormat::png,
            std::nullopt},
        PictureCase{"PngIhdrCutShort", cutTo(png(32, 32), 8 + 8 + 12), PictureFormat::png, std::nullopt},
        PictureCase{"PngWidthZero", png(0, 32), PictureFormat::png, std::nullopt},
        PictureCase{"PngHeightZero", png(32, 0), PictureFormat::png, std::nullopt},
        PictureCase{"PngWidthBeyondTheLimit", png(0x80000000, 1), PictureFormat::png, std::nullopt},
        PictureCase{"PngSignatureOnly", pngSignature(), PictureFormat::png, std::nullopt},
        PictureCase{
            "BmpHeaderSizeBeyondTheBlock", withByte(bmpInfo(8, 8), 14 + 3, 0xFF), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpHeaderSizeOfNoKnownHeader", withByte(bmpInfo(8, 8), 14, 39), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpInfoHeaderCutShort", cutTo(bmpInfo(8, 8), 14 + 39), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpCoreHeaderCutShort", cutTo(bmpCore(8, 8), 14 + 11), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpFileHeaderOnly", cutTo(bmpInfo(8, 8), 14), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpNegativeWidth", bmpInfo(-8, 8), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpHeightOfNoMagnitude", bmpInfo(8, INT32_MIN), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpWidthZero", bmpInfo(0, 8), PictureFormat::bmp, std::nullopt},
        PictureCase{"BmpHeightZero", bmpCore(8, 0), PictureFormat::bmp, std::nullopt}),
    caseName<PictureCase>);

TEST(PictureBlock, NoBlockIsNoPicture)
{
    EXPECT_EQ(pictureFormat(Handle()), PictureFormat::unknown);
    EXPECT_EQ(pictureDimensions(Handle()), std::nullopt);
}

TEST(PictureBlock, FormatNames)
{
    EXPECT_EQ(pictureFormatName(PictureFormat::jpeg), "JPEG");
    EXPECT_EQ(pictureFormatName(PictureFormat::png), "PNG");
    EXPECT_EQ(pictureFormatName(PictureFormat::bmp), "BMP");
    EXPECT_EQ(pictureFormatName(PictureFormat::unknown), "");
}

// Every prefix of a picture is a block of its own, so that a read past its end is caught by the
// sanitizer: each gives nothing until the header is whole, and the full size from then on.
TEST(PictureBlock, EveryPrefixGivesNothingOrTheWholeAnswer)
{
    const Bytes pictures[] = {baselineJpeg(64, 48), jpegOf({exifWithThumbnail(), startOfFrame(0xC2, 9, 7)}),
        png(32, 32), bmpInfo(500, -300), bmpInfo(3, 2, 124), bmpCore(12, 13)};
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

// Any byte of a header changed to any value must not lead a read out of the block.
TEST(PictureBlock, ChangedBytesStayInsideTheBlock)
{
    const Bytes pictures[] = {baselineJpeg(64, 48), png(32, 32), bmpInfo(500, 300), bmpCore(12, 13)};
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
    PictureFormat format;
    PictureDimensions expected;
};

TEST(PictureBlock, CoversOfTheFixtureFiles)
{
    const FixturePicture fixtures[] = {
        {"apic-jpeg-front-cover.mp3", 747, 392, PictureFormat::jpeg, {64, 48}},
        {"apic-png.mp3", 449, 240, PictureFormat::png, {32, 32}},
    };
    for (const FixturePicture& f : fixtures) {
        const Bytes file = readWholeFile(fixturePath(f.file));
        ASSERT_GE(file.size(), f.offset + f.size) << f.file;
        const Bytes picture(file.begin() + static_cast<std::ptrdiff_t>(f.offset),
            file.begin() + static_cast<std::ptrdiff_t>(f.offset + f.size));
        EXPECT_EQ(pictureFormatOfBytes(picture), f.format) << f.file;
        EXPECT_EQ(pictureDimensionsOfBytes(picture), f.expected) << f.file;
    }
}

}  // namespace
