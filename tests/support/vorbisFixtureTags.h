#pragma once
// The tags that make-fixtures.sh writes into every tagged FLAC and Ogg Vorbis fixture.

#include "metadata/audioMetaData.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

inline void expectTheSharedVorbisTags(const audioRecord& record)
{
    EXPECT_EQ(record.mp3TagVersion, amdTagVorbisComment);
    EXPECT_EQ(textOf(record.mp3SongTitleString), "Caf\u00E9 Noir");
    EXPECT_EQ(textOf(record.mp3ArtistString), "Zo\u00EB M\u00FCller Second Artist");
    EXPECT_EQ(textOf(record.mp3AlbumString), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(textOf(record.mp3AlbumArtistString), "Various");
    EXPECT_EQ(record.mp3Year, 2021);
    EXPECT_EQ(record.mp3TheTrack, 3);
    EXPECT_EQ(record.mp3TrackAmount, 12);
    EXPECT_EQ(record.mp3TheDisc, 1);
    EXPECT_EQ(record.mp3DiscAmount, 2);
    EXPECT_EQ(textOf(record.mp3Genre2String), "Rock");
    EXPECT_EQ(textOf(record.mp3ComposerString), "J. Composer");
    EXPECT_EQ(textOf(record.mp3CommentString), "Enregistr\u00E9 \u00E0 Montr\u00E9al");
    EXPECT_EQ(textOf(record.mp3LyricsString), "La la la");
}
