#pragma once
// The new names that the rename popup offers for a file, built from its tags. The rename itself
// is feRenameFolder.

#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The file-name suffix for a file type, without its dot: "mp3", "m4a", "m4p" (audiobooks and
// ringtones included), "aiff", "wav"; "" for none and any other value.
std::string_view currentSuffix(int16_t fileType) noexcept;

enum class RenameKind { songTitle, trackNumberSongTitle, artistSong, artistAlbumSong };

struct RenameProposal {
    RenameKind kind;
    NMBStringRef menuTitle;  // "Rename to:   " and the new name
    NMBStringRef newName;    // the leaf name, tag texts unchanged
};

// In menu order: title; track and title; artist and title; artist, album and title; each only
// when its fields are present. None without a title, or for a type without a suffix.
std::vector<RenameProposal> renameProposals(const audioTags& record, int16_t fileType) noexcept;
