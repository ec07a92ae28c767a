#include "display/nimbaraSearch.h"

#include "display/displayText.h"
#include "display/percentEscapes.h"

#include <string_view>

using displayText::Decimal;
using displayText::joined;

namespace {

constexpr std::string_view kReservedToEscape = "$&+;:=?@/,";

// One row per menu item, in menu order. The year has no string field and is not escaped.
struct SearchRow {
    NimbaraSearchKind kind;
    NMBStringRef audioRecord::*field;
    std::string_view titleBefore;
    std::string_view titleAfter;
    std::string_view urlBefore;
};

constexpr SearchRow kSearchRows[] = {
    {NimbaraSearchKind::song, &audioRecord::title, "Find all songs \"", "\" in Nimbara", "nimbara://find/audio/&song="},
    {NimbaraSearchKind::album, &audioRecord::album, "Find all songs of album \"", "\" in Nimbara",
        "nimbara://find/audio/&album="},
    {NimbaraSearchKind::artist, &audioRecord::artist, "Find all songs of artist \"", "\" in Nimbara",
        "nimbara://find/audio/&artist="},
    {NimbaraSearchKind::year, nullptr, "Find all songs of ", " in Nimbara", "nimbara://find/audio/&year="},
    {NimbaraSearchKind::genre, &audioRecord::genreText, "Find all songs of genre \"", "\" in Nimbara",
        "nimbara://find/audio/&genre="},
    {NimbaraSearchKind::composer, &audioRecord::composer, "Find all songs of composer \"", "\" in Nimbara",
        "nimbara://find/audio/&composer="},
};

}  // namespace

NMBStringRef NMBStringConvertToURL(const NMBStringRef& string) noexcept
{
    return percentEscapedString(string, kReservedToEscape);
}

std::vector<NimbaraSearch> nimbaraSearches(const audioRecord& record) noexcept
{
    try {
        std::vector<NimbaraSearch> searches;
        for (const SearchRow& row : kSearchRows) {
            if (row.field == nullptr) {
                if (record.year == 0) continue;
                const Decimal year{record.year};
                searches.push_back(
                    {row.kind, joined(row.titleBefore, year, row.titleAfter), joined(row.urlBefore, year)});
                continue;
            }
            const NMBStringRef& value = record.*row.field;
            if (value.isNull()) continue;
            searches.push_back({row.kind, joined(row.titleBefore, value, row.titleAfter),
                joined(row.urlBefore, NMBStringConvertToURL(value))});
        }
        return searches;
    } catch (...) {
        return {};
    }
}
