#include "metadata/tags/namedExtras.h"
#include "support/caseNames.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct NumberCase {
    std::u16string text;
    std::optional<double> number;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> { };

TEST_P(LeadingNumber, IsReadUpToWhatFollows) { EXPECT_EQ(ttLeadingNumber(GetParam().text), GetParam().number); }

INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber,
    ::testing::Values(NumberCase{u"-6.20 dB", -6.2}, NumberCase{u"+1.5 dB", 1.5}, NumberCase{u"  0.988312", 0.988312},
        NumberCase{u"1e2", 100.0}, NumberCase{u"12", 12.0}, NumberCase{u"dB -6", std::nullopt},
        NumberCase{u"", std::nullopt}, NumberCase{u"+", std::nullopt}, NumberCase{u"inf", std::nullopt},
        NumberCase{u"nan", std::nullopt}, NumberCase{u"1e999", std::nullopt},
        NumberCase{u"\u2212"
                   u"6 dB",
            std::nullopt}),  // a minus sign that is no ASCII hyphen
    caseIndexName<NumberCase>);

// Picard's names, each to its own field.
TEST(NamedExtra, MusicBrainzNamesGoToPicardsFields)
{
    const std::vector<std::pair<std::u16string, NMBStringRef recordMusicBrainz::*>> names = {
        {u"MusicBrainz Track Id", &recordMusicBrainz::recordingId},
        {u"MusicBrainz Release Track Id", &recordMusicBrainz::trackId},
        {u"MusicBrainz Album Id", &recordMusicBrainz::albumId},
        {u"MusicBrainz Artist Id", &recordMusicBrainz::artistId},
        {u"MusicBrainz Album Artist Id", &recordMusicBrainz::albumArtistId},
        {u"musicbrainz release group id", &recordMusicBrainz::releaseGroupId},
    };
    for (const auto& [name, field] : names) {
        recordExtras extras;
        EXPECT_TRUE(ttStoreNamedExtra(&extras, name, NMBStringFromLiteral("id")));
        EXPECT_EQ(textOf(extras.musicBrainz.*field), "id");
        int set = 0;
        for (auto other : {&recordMusicBrainz::trackId, &recordMusicBrainz::recordingId, &recordMusicBrainz::albumId,
                 &recordMusicBrainz::artistId, &recordMusicBrainz::albumArtistId, &recordMusicBrainz::releaseGroupId})
            set += (extras.musicBrainz.*other).isNull() ? 0 : 1;
        EXPECT_EQ(set, 1);
    }
}

TEST(NamedExtra, OtherNamesAreNotTaken)
{
    recordExtras extras;
    EXPECT_FALSE(ttStoreNamedExtra(&extras, u"MusicBrainz Track", NMBStringFromLiteral("id")));
    EXPECT_FALSE(ttStoreNamedExtra(&extras, u"replaygain_track_gain ", NMBStringFromLiteral("-1 dB")));
    EXPECT_FALSE(extras.musicBrainz.any());
    EXPECT_FALSE(extras.replayGain.any());
    // A name of its kind whose value is none still says so.
    EXPECT_TRUE(ttStoreNamedExtra(&extras, u"replaygain_album_peak", NMBStringFromLiteral("high")));
    EXPECT_FALSE(extras.replayGain.any());
}

TEST(NamedExtra, TheFirstValueOfAFieldCounts)
{
    recordExtras extras;
    ttStoreNamedExtra(&extras, u"replaygain_album_gain", NMBStringFromLiteral("-7 dB"));
    ttStoreNamedExtra(&extras, u"REPLAYGAIN_ALBUM_GAIN", NMBStringFromLiteral("-9 dB"));
    ttStoreNamedExtra(&extras, u"LABEL", NMBStringFromLiteral("First"));
    ttStoreNamedExtra(&extras, u"label", NMBStringFromLiteral("Second"));
    EXPECT_EQ(extras.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(textOf(extras.label), "First");
}

}  // namespace
