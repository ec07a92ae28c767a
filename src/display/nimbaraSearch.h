#pragma once
// The searches for songs that share a tag with the file shown, as nimbara:// URLs.

#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <vector>

// Letters, digits and - _ . ! ~ * ' ( ) stay; everything else, the reserved $ & + ; : = ? @ / ,
// included, becomes %XX of its UTF-8 bytes. Null gives "".
NMBStringRef NMBStringConvertToURL(const NMBStringRef& string) noexcept;

enum class NimbaraSearchKind { song, album, artist, year, genre, composer };

struct NimbaraSearch {
    NimbaraSearchKind kind;
    NMBStringRef menuTitle;  // holds the tag text as it is
    NMBStringRef url;        // "nimbara://find/audio/&song=" and the escaped text, and so on
};

// In menu order: title, album, artist, year, genre text, composer; each only when present.
std::vector<NimbaraSearch> nimbaraSearches(const audioRecord& record) noexcept;
