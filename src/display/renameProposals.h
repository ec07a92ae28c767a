#pragma once
// The new names that the rename popup offers for a file, built from its tags. The rename itself
// is feRenameFolder.

#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The longest leaf name the file system takes, in bytes of UTF-8.
inline constexpr size_t kLongestFileName = 255;

// The file-name suffix for a file of the type at the path, without its dot: the file's own when
// its type keeps it ("m4b" for an audiobook, "aifc"), else the type's ("mp3", "m4a", "m4p",
// "aiff", "wav"); "" for none and any other value.
std::string_view currentSuffix(const NMBStringRef& path, int16_t fileType) noexcept;

enum class RenameKind { songTitle, trackNumberSongTitle, artistSong, artistAlbumSong };

struct RenameProposal {
    RenameKind kind;
    NMBStringRef menuTitle;  // "Rename to:   " and the new name
    NMBStringRef newName;    // the leaf name the file gets
};

// In menu order: title; track and title; artist and title; artist, album and title; each only
// when its fields are present. None without a title, or for a type without a suffix. A name is
// one the file system takes: a slash of a tag shows as "∕" (U+2215), a run of control characters
// as one space (none at the ends of a tag), and a name too long loses the end of its stem, never
// its suffix nor a part of a character as it is drawn (an emoji sequence, a flag, an accent). A name that would be
// hidden (a leading dot) or hold a lone surrogate is not offered.
std::vector<RenameProposal> renameProposals(
    const NMBStringRef& path, const audioRecord& record, int16_t fileType) noexcept;
