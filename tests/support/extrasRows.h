#pragma once
// The record's lists of chapters, pictures and tag items as plain rows, so that a test compares
// a whole list at once and a failure prints every row.

#include "metadata/audioRecord.h"
#include "support/optionalText.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ChapterRow {
    uint64_t startMs = 0;
    std::optional<uint64_t> endMs;
    std::optional<std::string> title;
    friend bool operator==(const ChapterRow&, const ChapterRow&) = default;
};
inline void PrintTo(const ChapterRow& row, std::ostream* os)
{
    *os << row.startMs << "-" << (row.endMs ? std::to_string(*row.endMs) : "?") << " " << row.title.value_or("(null)");
}

inline std::vector<ChapterRow> chapterRows(const audioRecord& record)
{
    std::vector<ChapterRow> rows;
    for (const recordChapter& chapter : record.extras.chapters)
        rows.push_back({chapter.startMs, chapter.endMs, textOf(chapter.title)});
    return rows;
}

struct PictureRow {
    uint8_t type = 0;
    std::optional<std::string> description;
    uint32_t format = 0;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PictureRow&, const PictureRow&) = default;
};
inline void PrintTo(const PictureRow& row, std::ostream* os)
{
    *os << "type " << int{row.type} << " '" << row.description.value_or("(null)") << "' format " << row.format << " "
        << row.size << " B " << row.width << "x" << row.height;
}

inline std::vector<PictureRow> pictureRows(const audioRecord& record)
{
    std::vector<PictureRow> rows;
    for (const recordPicture& picture : record.extras.pictures)
        rows.push_back(
            {picture.type, textOf(picture.description), picture.format, picture.size, picture.width, picture.height});
    return rows;
}

using TagItemRow = std::pair<std::string, std::string>;

inline std::vector<TagItemRow> tagItemRows(const audioRecord& record)
{
    std::vector<TagItemRow> rows;
    for (const recordTagItem& item : record.extras.tags)
        rows.emplace_back(textOf(item.key).value_or("(null)"), textOf(item.value).value_or("(null)"));
    return rows;
}
