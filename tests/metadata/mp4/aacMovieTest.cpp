#include "metadata/mp4/aacTags.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Movie header: play time and bit-rate estimate

struct TimeCase {
    std::string name;
    Bytes file;
    uint32_t seconds;
    uint32_t kbps;
    uint64_t milliseconds;  // the sound track's media header's, else the movie header's
};

std::vector<TimeCase> timeCases()
{
    const Bytes entry = sampleEntry("mp4a", {});
    // The movie says 1.005 s; the sound track's 44544 samples at 44100 Hz are 1.010 s.
    const auto movie = [](std::initializer_list<Bytes> tracks) {
        return concat({ftyp(), atom("moov", {mvhd(1000, 1005), concat(tracks)})});
    };
    // One second whose sound data holds 128 times k bytes.
    const auto oneSecondAtK = [](uint32_t k) { return movieThenSound(mvhd(1000, 1000), {128 * k}); };
    const Bytes cover = item("covr", ByteWriter().bytes({0xFF, 0xD8}).fill(180000, 0x5A), kJPEGValue);
    return {
        {"FiveMinutesOf128", movieFirst(mvhd(44100, 13230000), 4804136), 300, 128, 300000},
        {"KOf128Stays", oneSecondAtK(128), 1, 128, 1000},
        {"KOf129RisesTo136", oneSecondAtK(129), 1, 136, 1000},
        {"KOf1RisesTo8", oneSecondAtK(1), 1, 8, 1000},
        // A cover in the movie is no sound: 16000 bytes a second are 128 kbit/s, whatever precedes them.
        {"ACoverBeforeTheSoundIsNotCounted",
            concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({ilst({cover})})}), mdat(32000 - 8)}), 2, 128, 2000},
        {"MediaDataAtomsCountTogether", movieThenSound(mvhd(1000, 2000), {8000, 8000, 16000}), 2, 128, 2000},
        {"AMediaDataOfSizeZeroRunsToTheEnd",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                ByteWriter().be32(0).text("mdat").fill(16384 - 8)}),
            1, 128, 1000},
        {"AMediaDataWithA64BitSize",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                ByteWriter().be32(1).text("mdat").be64(16384).fill(16384 - 16)}),
            1, 128, 1000},
        // Without sound data the bytes behind the movie header, less 4096 for other atoms, count.
        {"WithoutMediaDataTheBytesBehindTheHeaderCount",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                atom("free", ByteWriter().fill(4096 + 16384 - 8 - 156))}),
            1, 128, 1000},
        {"ZeroTimeScale", movieFirst(mvhd(0, 1000), 40 + 4096 + 16384), 0, 0, 0},
        {"ZeroDuration", movieFirst(mvhd(1000, 0), 40 + 4096 + 16384), 0, 0, 0},
        // An 'mdat' of 20520 - 156 bytes in 0.999 s: 20384 B/s, 159.3 units of 128 B/s, up to 160.
        {"UnderASecondHasARate", movieFirst(mvhd(1000, 999), 40 + 4096 + 16384), 0, 160, 999},
        {"FewerThan4096BytesBehindTheHeaderGiveNoRate", movieFirst(mvhd(1000, 1000), 0), 1, 0, 1000},
        {"MoreThan65535Seconds", movieFirst(mvhd(1, 100000), 0), 100000, 0, 100000000},
        {"Version1TimesAt64Bits", movieThenSound(mvhdVersion1(1000, 2000), {2 * 16384}), 2, 128, 2000},
        {"Version1DurationBeyond32Bits", movieFirst(mvhdVersion1(48000, 48000ull * 100000), 0), 100000, 0, 100000000},
        {"SoundBeforeTheMovie", concat({ftyp(), mdat(16000), atom("moov", {mvhd(1000, 1000), udta({ilst({})})})}), 1,
            128, 1000},
        // The exact length: the sound track's media header, else the movie header.
        {"TheMediaHeaderWins", movie({track("soun", entry, mdhd(44100, 44544))}), 1, 0, 1010},
        {"AVersion1MediaHeader", movie({track("soun", entry, mdhd(48000, 48000ull * 100000 + 47, 1))}), 1, 0,
            100000000},
        {"AMediaTimeScaleOfZeroLeavesItToTheMovie", movie({track("soun", entry, mdhd(0, 44544))}), 1, 0, 1005},
        {"AShortMediaHeaderLeavesItToTheMovie", movie({track("soun", entry, atom("mdhd", Bytes(12)))}), 1, 0, 1005},
        {"NoSoundTrackLeavesItToTheMovie", movie({track("vide", entry, mdhd(600, 6000))}), 1, 0, 1005},
        {"OnlyTheSoundTrackCounts",
            movie({track("text", entry, mdhd(1000, 5000)), track("soun", entry, mdhd(22050, 22050))}), 1, 0, 1000},
        {"MillisecondsAreWholeOnes", movie({track("soun", entry, mdhd(44100, 44099))}), 1, 0, 999},
    };
}

class PlayTime : public ::testing::TestWithParam<TimeCase> { };

TEST_P(PlayTime, AndBitRate)
{
    const TimeCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.durationSeconds, c.seconds);
    EXPECT_EQ(file.record.bitRate, c.kbps);
    EXPECT_EQ(file.record.durationMs, c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayTime, ::testing::ValuesIn(timeCases()), caseName<TimeCase>);

// --- Files of 4 GiB and more, and long ones: sparse files on disk

class SparseFile {
public:
    // Holds the parts at their offsets; the rest reads as zeros. False when the file system
    // cannot hold such a file.
    bool write(const std::string& name, uint64_t size, const std::vector<std::pair<uint64_t, Bytes>>& parts)
    {
        path_ = dir_.path() + "/" + name;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool written = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        for (const auto& [offset, bytes] : parts) {
            written = written &&
                ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                    static_cast<ssize_t>(bytes.size());
        }
        return ::close(fd) == 0 && written;
    }
    NMBStringRef path() const { return pathRef(path_); }

private:
    TempDir dir_;
    std::string path_;
};

TEST(LargeFile, AMovieBeyondFourGigabytesIsFound)
{
    // 36864 seconds at exactly 1000 kbit/s of sound between 'ftyp' and 'moov'.
    constexpr uint64_t kSoundBytes = uint64_t{128} * 1000 * 36864;
    const Bytes mediaHeader = ByteWriter().be32(1).text("mdat").be64(kSoundBytes);
    const Bytes movie = atom("moov", {mvhd(1000, 36864000), udta({ilst({textItem(sign("nam"), "Far")})})});
    const uint64_t moovStart = 32 + kSoundBytes;
    ASSERT_GT(moovStart, uint64_t{1} << 32);
    SparseFile file;
    if (!file.write("far.m4a", moovStart + movie.size(), {{0, ftyp()}, {32, mediaHeader}, {moovStart, movie}}))
        GTEST_SKIP() << "no room for a sparse file of 4.7 GB here";
    audioRecord record;
    EXPECT_TRUE(aacGetFileInfo(file.path(), &record));
    EXPECT_EQ(record.durationSeconds, 36864u);
    EXPECT_EQ(record.bitRate, 1000u);
    EXPECT_EQ(textOf(record.title), "Far");
}

TEST(LargeFile, FiveHoursKeepTheirExactRate)
{
    // 8192 bytes a second are 64 kbit/s; a 16.16 quotient of 1/18000 would make it 56.
    constexpr uint64_t kSeconds = 18000;
    const uint64_t size = 40 + 4096 + 8192 * kSeconds;
    const Bytes head = concat({ftyp(), atom("moov", {mvhd(44100, 44100 * kSeconds), udta({ilst({})})})});
    const Bytes mediaHeader = ByteWriter().be32(static_cast<uint32_t>(size - head.size())).text("mdat");
    SparseFile file;
    if (!file.write("book.m4b", size, {{0, head}, {head.size(), mediaHeader}}))
        GTEST_SKIP() << "no room for a sparse file of 147 MB here";
    audioRecord record;
    EXPECT_TRUE(aacGetFileInfo(file.path(), &record));
    EXPECT_EQ(record.durationSeconds, kSeconds);
    EXPECT_EQ(record.bitRate, 64u);
}

}  // namespace
