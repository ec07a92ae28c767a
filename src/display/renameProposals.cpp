#include "display/renameProposals.h"

#include "display/displayText.h"
#include "foundation/fileEngine.h"
#include "metadata/formatTable.h"

#include <string>

using displayText::Decimal;
using displayText::joined;

namespace {

constexpr char16_t kDivisionSlash = u'\u2215';

size_t utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// A name the file system takes: no slash or NUL, and stem, dot and suffix within its limit, the
// stem cut after a whole character.
NMBStringRef fileName(const NMBStringRef& stem, std::string_view suffix) noexcept
{
    try {
        const std::u16string_view units = stem.view();
        const size_t room = kLongestFileName - 1 - suffix.size();  // suffixes are short ASCII
        std::u16string kept;
        size_t bytes = 0;
        for (size_t i = 0; i < units.size();) {
            char32_t codePoint = units[i];
            size_t count = 1;
            if (codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] < 0xE000) {
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                count = 2;
            }
            if (codePoint == u'/' || codePoint == 0) codePoint = kDivisionSlash;
            // A lone surrogate leaves the path as the replacement character, three bytes.
            const size_t length = utf8Length(codePoint);
            if (length > room - bytes) break;
            bytes += length;
            if (codePoint == kDivisionSlash)
                kept.push_back(kDivisionSlash);
            else
                kept.append(units.substr(i, count));
            i += count;
        }
        return joined(NMBStringRef::fromUnits(std::move(kept)), ".", suffix);
    } catch (...) {
        return {};
    }
}

}  // namespace

std::string_view currentSuffix(const NMBStringRef& path, int16_t fileType) noexcept
{
    return amdRenameSuffix(utCopyLastPathComponent(path), fileType);
}

std::vector<RenameProposal> renameProposals(
    const NMBStringRef& path, const audioRecord& record, int16_t fileType) noexcept
{
    const std::string_view suffix = currentSuffix(path, fileType);
    const NMBStringRef& title = record.title;
    const NMBStringRef& artist = record.artist;
    const NMBStringRef& album = record.album;
    const uint16_t track = record.track;
    // Without a suffix the name would lose the file's type; an empty title would leave only
    // ".mp3", a hidden file.
    if (suffix.empty() || title.isNull() || title.view().empty()) return {};
    try {
        std::vector<RenameProposal> proposals;
        const auto propose = [&](RenameKind kind, const NMBStringRef& stem) {
            NMBStringRef newName = fileName(stem, suffix);
            if (newName.isNull()) return;
            proposals.push_back({kind, joined("Rename to:   ", newName), std::move(newName)});
        };
        propose(RenameKind::songTitle, title);
        if (track != 0)
            propose(RenameKind::trackNumberSongTitle, joined(track < 10 ? "0" : "", Decimal{track}, " - ", title));
        if (!artist.isNull()) propose(RenameKind::artistSong, joined(artist, " - ", title));
        if (!artist.isNull() && !album.isNull())
            propose(RenameKind::artistAlbumSong, joined(artist, " - ", album, " - ", title));
        return proposals;
    } catch (...) {
        return {};
    }
}
