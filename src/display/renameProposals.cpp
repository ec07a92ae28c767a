#include "display/renameProposals.h"

#include "display/displayText.h"
#include "foundation/fileEngine.h"
#include "metadata/formatTable.h"

#include <algorithm>
#include <string>
#include <utility>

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

// The code point at i and its length in units; a lone surrogate stands for itself.
std::pair<char32_t, size_t> codePointAt(std::u16string_view units, size_t i)
{
    if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]))
        return {0x10000 + ((char32_t(units[i]) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00), 2};
    return {units[i], 1};
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// A code point drawn as part of the one before it: joiners, variation selectors, skin tones,
// emoji tags, keycaps and the common combining marks.
bool extendsTheOneBefore(char32_t c)
{
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3 ||
        (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Where the character that starts at i ends: a cut inside one (an emoji sequence joined by
// U+200D, a flag's pair, an accent or a skin tone apart from its base) would leave a name whose
// end is drawn as a different emoji or an empty box.
size_t characterEnd(std::u16string_view units, size_t i)
{
    auto [first, length] = codePointAt(units, i);
    size_t end = i + length;
    bool joined = false;
    bool pairedFlag = false;
    while (end < units.size()) {
        const auto [next, nextLength] = codePointAt(units, end);
        const bool takes = joined || extendsTheOneBefore(next) ||
            (isRegionalIndicator(first) && isRegionalIndicator(next) && !pairedFlag);
        if (!takes) break;
        pairedFlag = pairedFlag || (isRegionalIndicator(first) && isRegionalIndicator(next));
        joined = next == 0x200D;
        end += nextLength;
    }
    return end;
}

// A name the file system takes: no slash, and stem, dot and suffix within its limit, the
// stem cut after a whole character as it is drawn.
NMBStringRef fileName(const NMBStringRef& stem, std::string_view suffix) noexcept
{
    try {
        const std::u16string_view units = stem.view();
        const size_t room = kLongestFileName - 1 - suffix.size();  // suffixes are short ASCII
        std::u16string kept;
        size_t bytes = 0;
        for (size_t i = 0; i < units.size();) {
            const size_t end = characterEnd(units, i);
            std::u16string character;
            size_t length = 0;
            for (size_t at = i; at < end;) {
                auto [codePoint, count] = codePointAt(units, at);
                if (codePoint == u'/') {
                    character.push_back(kDivisionSlash);
                    length += utf8Length(kDivisionSlash);
                } else {
                    character.append(units.substr(at, count));
                    length += utf8Length(codePoint);
                }
                at += count;
            }
            if (length > room - bytes) break;
            bytes += length;
            kept += character;
            i = end;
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
