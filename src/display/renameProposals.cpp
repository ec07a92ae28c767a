#include "display/renameProposals.h"

#include "display/displayText.h"
#include "metadata/formatTable.h"

using displayText::Decimal;
using displayText::joined;

std::string_view currentSuffix(int16_t fileType) noexcept
{
    const amdFormat* format = amdFormatOfType(fileType);
    return format != nullptr && !format->renameSuffixes.empty() ? format->renameSuffixes.front() : "";
}

std::vector<RenameProposal> renameProposals(const audioTags& record, int16_t fileType) noexcept
{
    const std::string_view suffix = currentSuffix(fileType);
    const NMBStringRef& title = record.mp3SongTitleString;
    const NMBStringRef& artist = record.mp3ArtistString;
    const NMBStringRef& album = record.mp3AlbumString;
    const uint16_t track = record.mp3TheTrack;
    // Without a suffix the name would lose the file's type; an empty title would leave only
    // ".mp3", a hidden file.
    if (suffix.empty() || title.isNull() || title.view().empty()) return {};
    try {
        std::vector<RenameProposal> proposals;
        const auto propose = [&](RenameKind kind, NMBStringRef newName) {
            proposals.push_back({kind, joined("Rename to:   ", newName), std::move(newName)});
        };
        propose(RenameKind::songTitle, joined(title, ".", suffix));
        if (track != 0)
            propose(RenameKind::trackNumberSongTitle,
                joined(track < 10 ? "0" : "", Decimal{track}, " - ", title, ".", suffix));
        if (!artist.isNull()) propose(RenameKind::artistSong, joined(artist, " - ", title, ".", suffix));
        if (!artist.isNull() && !album.isNull())
            propose(RenameKind::artistAlbumSong, joined(artist, " - ", album, " - ", title, ".", suffix));
        return proposals;
    } catch (...) {
        return {};
    }
}
