// ID3v2 frames beyond the texts of the basic fields: synced lyrics, rating and play count,
// ReplayGain, identifiers, chapters, every picture, every frame as a tag item.

#include "metadata/tags/id3v2TagRead.h"
#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<uint64_t, std::string>>;

Lines linesOf(const audioRecord& record)
{
    Lines out;
    for (const recordSyncedLine& line : record.extras.syncedLyrics) out.emplace_back(line.timeMs, textOf(line.text));
    return out;
}

// "USLT": language, an empty description, the text.
Bytes lyricsFrame(int major, std::string_view text)
{
    return id3Frame(major, major == 2 ? "ULT" : "USLT", ByteWriter().u8(0).text("eng").u8(0).text(text));
}

// ---------------------------------------------------------------------------------------------
// Synced lyrics.

TEST(SyncedLyrics, LrcLinesInTheLyricsAreTimed)
{
    const TagRead read = readTag(id3Tag(3, {lyricsFrame(3, "[00:01.50]One\n[00:03.00]Two")}));
    EXPECT_EQ(linesOf(read.record), (Lines{{1500, "One"}, {3000, "Two"}}));
    EXPECT_EQ(textOf(read.record.lyrics), "[00:01.50]One\n[00:03.00]Two");
}

TEST(SyncedLyrics, PlainLyricsGiveNoTimedLines)
{
    const TagRead read = readTag(id3Tag(2, {lyricsFrame(2, "One\nTwo")}));
    EXPECT_TRUE(read.record.extras.syncedLyrics.empty());
    EXPECT_EQ(textOf(read.record.lyrics), "One\nTwo");
}

}  // namespace
