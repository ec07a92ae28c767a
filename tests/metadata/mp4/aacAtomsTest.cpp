#include "metadata/mp4/aacAtoms.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Atom headers and the atom search

TEST(AtomHeader, SwapTurnsFileOrderIntoNumbers)
{
    const Bytes stored = ByteWriter().be32(0x00012345).text("moov");
    QTAtomHeader header;
    std::memcpy(&header, stored.data(), sizeof header);
    aacSwapAtom(&header);
    EXPECT_EQ(header.size, 0x00012345u);
    EXPECT_EQ(header.type, fourCharCode("moov"));
}

constexpr uint64_t kToTheFileSize = UINT64_MAX;

struct SearchCase {
    std::string name;
    Bytes chain;
    uint64_t start = 0;
    uint64_t limit = kToTheFileSize;
    OSErr result = noErr;
    uint64_t position = 0;   // when found, or where a read failed
    uint32_t sizeField = 0;  // when found
};

std::vector<SearchCase> searchCases()
{
    const Bytes free16 = atom("free", ByteWriter().fill(8));
    const Bytes moov = atom("moov", Bytes{});
    return {
        {"FindsAnAtomBehindAnother", concat({free16, moov}), 0, kToTheFileSize, noErr, 16, 8},
        {"FindsTheAtomAtTheStart", concat({free16, moov}), 16, kToTheFileSize, noErr, 16, 8},
        {"EndsAtTheEndOfTheChain", concat({free16, free16}), 0, kToTheFileSize, -1},
        {"SizeZeroEndsTheChain", concat({ByteWriter().be32(0).text("free").fill(8), moov}), 0, kToTheFileSize, -1},
        {"SizeZeroOfTheSoughtTypeIsFound", concat({ByteWriter().be32(0).text("moov"), free16}), 0, kToTheFileSize,
            noErr, 0, 0},
        {"SizeOneStepsOverThe64BitSize", concat({ByteWriter().be32(1).text("mdat").be64(24).fill(8), moov}), 0,
            kToTheFileSize, noErr, 24, 8},
        {"A64BitSizeBelowItsHeaderEndsTheChain", concat({ByteWriter().be32(1).text("mdat").be64(8), moov}), 0,
            kToTheFileSize, -1},
        {"ASizePastTheFileEndsTheChain", concat({ByteWriter().be32(1000).text("free").fill(8), moov}), 0,
            kToTheFileSize, -1},
        {"ASizeBelowTheHeaderEndsTheChain", concat({ByteWriter().be32(4).text("free").fill(4), moov}), 0,
            kToTheFileSize, -1},
        {"AnAtomAtTheLimitIsOutside", concat({free16, moov}), 0, 16, -1},
        {"AStartAtTheLimitFindsNothing", concat({free16, moov}), 16, 16, -1},
        {"AHeaderCutByTheEndOfTheFileIsAFailedRead", concat({free16, ByteWriter().be32(8)}), 0, kToTheFileSize, eofErr,
            16},
        {"A64BitSizeCutByTheEndOfTheFileIsAFailedRead", ByteWriter().be32(1).text("mdat").be32(0), 0, kToTheFileSize,
            eofErr, 0},
    };
}

class AtomSearch : public ::testing::TestWithParam<SearchCase> { };

TEST_P(AtomSearch, FollowsTheChain)
{
    const SearchCase& c = GetParam();
    CachedBytes bytes(c.chain);
    uint64_t position = c.start;
    QTAtomHeader header;
    EXPECT_EQ(findQTAtom(fourCharCode("moov"), &position, c.limit, bytes.cache(), &header), c.result);
    if (c.result == noErr) {
        EXPECT_EQ(header.type, fourCharCode("moov"));
        EXPECT_EQ(header.size, c.sizeField);
    }
    if (c.result != -1) {
        EXPECT_EQ(position, c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomSearch, ::testing::ValuesIn(searchCases()), caseName<SearchCase>);

TEST(AtomSearchFailure, AnswersThePlatformsCode)
{
    // A window of 16 bytes, so that the second header needs a read of its own.
    CachedBytes bytes(concat({atom("free", ByteWriter().fill(24)), atom("moov", Bytes{})}), 16);
    bytes.files().resetCounts();
    bytes.files().failRead(1, EIO);
    uint64_t position = 0;
    QTAtomHeader header;
    EXPECT_EQ(
        findQTAtom(fourCharCode("moov"), &position, kToTheFileSize, bytes.cache(), &header), feResultFromErrno(EIO));
    EXPECT_EQ(position, 32u);
}

// --- The atom chain

struct ChainCase {
    std::string name;
    Bytes file;
    bool read;
    uint32_t seconds = 2;
};

std::vector<ChainCase> chainCases()
{
    const Bytes movieBody = concat({mvhd(1000, 2000), udta({ilst({})})});
    const Bytes movie = atom("moov", movieBody);
    return {
        {"TheUsualOrder", concat({ftyp(), movie}), true},
        {"AnEmptyFile", Bytes{}, false, 0},
        {"AnotherFirstAtom", concat({atom("free", Bytes{}), ftyp(), movie}), false, 0},
        {"NoMovie", concat({ftyp(), mdat(100)}), false, 0},
        {"NoMovieHeader", concat({ftyp(), atom("moov", {udta({ilst({})})})}), false, 0},
        {"AShortMovieHeader",
            concat({ftyp(),
                atom("moov", {atom("mvhd", ByteWriter().be32(0).be32(0).be32(0).be32(1000)), udta({ilst({})})})}),
            false, 0},
        // Nobody tagged these: they are read without tags.
        {"NoUserData", concat({ftyp(), atom("moov", {mvhd(1000, 3000)})}), true, 3},
        {"NoItemList", concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({})})}), true},
        {"NoMetaInTheUserData", concat({ftyp(), atom("moov", {mvhd(1000, 2000), atom("udta", Bytes{})})}), true},
        {"MovieBehindALargeMediaData", concat({ftyp(), mdat(100000), movie}), true},
        {"MovieBehindA64BitMediaData",
            concat({ftyp(), ByteWriter().be32(1).text("mdat").be64(16 + 70000).fill(70000), movie}), true},
        {"AMovieWithA64BitSize",
            concat({ftyp(), ByteWriter().be32(1).text("moov").be64(16 + movieBody.size()).bytes(movieBody)}), true},
        // Followed by its size of 4, it would land on a 'skip' atom that leads to the movie.
        {"AnAtomTooSmallForItsHeaderEndsTheSearch",
            concat({ftyp(),
                ByteWriter()
                    .be32(4)   // size
                    .be32(16)  // type, or the size of an atom 4 bytes in
                    .text("skip")
                    .fill(8),
                movie}),
            false, 0},
        {"AMovieOfSizeZeroRunsToTheEnd", concat({ftyp(), ByteWriter().be32(0).text("moov").bytes(movieBody)}), true},
        {"UserDataOutsideTheMovieIsNotItsOwn",
            concat({ftyp(), atom("moov", {mvhd(1000, 2000)}), udta({ilst({textItem(sign("nam"), "Not its own")})})}),
            true},
    };
}

class AtomChain : public ::testing::TestWithParam<ChainCase> { };

TEST_P(AtomChain, IsFollowed)
{
    const ChainCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    EXPECT_EQ(file.read, c.read);
    EXPECT_EQ(file.record.durationSeconds, c.seconds);
    EXPECT_TRUE(file.record.title.isNull());
    EXPECT_EQ(file.record.tagKind, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomChain, ::testing::ValuesIn(chainCases()), caseName<ChainCase>);

}  // namespace
