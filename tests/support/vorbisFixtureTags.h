#pragma once
// The tags that make-fixtures.sh writes into every tagged FLAC and Ogg Vorbis fixture.

#include "metadata/audioMetaData.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

inline void expectTheSharedVorbisTags(const audioRecord& record)
{
    EXPECT_EQ(record.tagKind, amdTagVorbisComment);
    EXPECT_EQ(textOf(record.title), "Caf\u00E9 Noir");
    EXPECT_EQ(textOf(record.artist), "Zo\u00EB M\u00FCller Second Artist");
    EXPECT_EQ(textOf(record.album), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(textOf(record.albumArtist), "Various");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
    EXPECT_EQ(record.disc, 1);
    EXPECT_EQ(record.discCount, 2);
    EXPECT_EQ(textOf(record.genreText), "Rock");
    EXPECT_EQ(textOf(record.composer), "J. Composer");
    EXPECT_EQ(textOf(record.comment), "Enregistr\u00E9 \u00E0 Montr\u00E9al");
    EXPECT_EQ(textOf(record.lyrics), "La la la");
}
