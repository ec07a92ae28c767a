#include "metadata/tags/genreNames.h"

namespace {

constexpr int16_t kGenreTable = 513;

}  // namespace

NMBStringRef genreLoadString(int32_t n) noexcept
{
    if (n < 1 || n > kLastID3v1GenreCode + 1) return {};
    return NMBStringGetFromTable(kGenreTable, static_cast<int16_t>(n));
}

NMBStringRef genreNameForCode(int32_t code) noexcept
{
    if (code < 0 || code > kLastID3v1GenreCode) return {};
    return genreLoadString(code + 1);
}
