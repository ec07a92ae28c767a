#include "display/renameProposals.h"

#include "display/displayText.h"
#include "foundation/fileEngine.h"
#include "metadata/formatTable.h"

#include <algorithm>
#include <string>

using displayText::Decimal;
using displayText::joined;

namespace {

constexpr char16_t kDivisionSlash = u'\u2215';

size_t utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

bool isControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// A lone surrogate has no UTF-8 form: the file would get a name other than the one offered.
bool hasLoneSurrogate(std::u16string_view units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]))
            ++i;
        else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i]))
            return true;
    }
    return false;
}

// A tag's text as part of a name: each run of control characters, with the spaces around it,
// becomes one space, and none at either end. Other spaces are the tag's own and stay.
NMBStringRef withoutControls(const NMBStringRef& tag)
{
    const std::u16string_view units = tag.view();
    if (std::none_of(units.begin(), units.end(), isControl)) return tag;
    std::u16string kept;
    size_t i = 0;
    while (i < units.size()) {
        size_t end = i;
        bool control = false;
        while (end < units.size() && (units[end] == u' ' || isControl(units[end]))) {
            control = control || isControl(units[end]);
            ++end;
        }
        if (end == i) {
            kept.push_back(units[i++]);
            continue;
        }
        if (!control)
            kept.append(units.substr(i, end - i));
        else if (i != 0 && end != units.size())
            kept.push_back(u' ');
        i = end;
    }
    return NMBStringRef::fromUnits(std::move(kept));
}

// A name the file system takes: no slash, and stem, dot and suffix within its limit, the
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
            if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                count = 2;
            }
            if (codePoint == u'/') codePoint = kDivisionSlash;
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
    const uint16_t track = record.track;
    try {
        const NMBStringRef title = withoutControls(record.title);
        const NMBStringRef artist = withoutControls(record.artist);
        const NMBStringRef album = withoutControls(record.album);
        // Without a suffix the name would lose the file's type; an empty title would leave only
        // ".mp3", a hidden file.
        if (suffix.empty() || title.isNull() || title.view().empty()) return {};
        std::vector<RenameProposal> proposals;
        const auto propose = [&](RenameKind kind, const NMBStringRef& stem) {
            // A name starting with a dot would hide the file.
            if (stem.view().empty() || stem.view().front() == u'.' || hasLoneSurrogate(stem.view())) return;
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
