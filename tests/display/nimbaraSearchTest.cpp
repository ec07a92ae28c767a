#include "display/nimbaraSearch.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const NMBStringRef& s) { return NMBStringCopyUTF8Text(s); }
NMBStringRef text(std::string_view s) { return NMBStringFromLiteral(s); }
NMBStringRef units(std::u16string_view s) { return NMBStringRef::fromUnits(s); }

struct EscapeCase {
    std::string name;
    NMBStringRef value;
    const char* expected;
};

class UrlEscape : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(UrlEscape, EscapesEverythingButLettersDigitsAndMarks)
{
    const NMBStringRef escaped = NMBStringConvertToURL(GetParam().value);
    ASSERT_FALSE(escaped.isNull());
    EXPECT_EQ(utf8(escaped), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlEscape,
    ::testing::Values(EscapeCase{"Space", text("Blue Sky"), "Blue%20Sky"},
        EscapeCase{"Slash", text("Up/Down"), "Up%2FDown"},
        EscapeCase{"Ampersand", text("Rock & Roll"), "Rock%20%26%20Roll"},
        EscapeCase{"Precomposed", text("Caf\u00E9"), "Caf%C3%A9"},
        EscapeCase{"Decomposed", text("Cafe\u0301"), "Cafe%CC%81"},
        EscapeCase{"MarksStay", text("Dogs' Day Vol. 2 (Live)"), "Dogs'%20Day%20Vol.%202%20(Live)"},
        EscapeCase{"Percent", text("100%"), "100%25"}, EscapeCase{"Plus", text("a+b"), "a%2Bb"},
        EscapeCase{"AllUnreserved", text("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()"},
        EscapeCase{"AllReserved", text("$&+;:=?@/,"), "%24%26%2B%3B%3A%3D%3F%40%2F%2C"},
        EscapeCase{"Excluded", text("\"#<>{}|\\^[]`"), "%22%23%3C%3E%7B%7D%7C%5C%5E%5B%5D%60"},
        EscapeCase{"Controls", units(u"\t\r\n\x7F"), "%09%0D%0A%7F"},
        EscapeCase{"ZeroCharacter", units(std::u16string_view(u"a\0b", 3)), "a%00b"},
        EscapeCase{"ThreeBytes", text("\u20AC"), "%E2%82%AC"},
        EscapeCase{"OutsideTheBasicPlane", text("\U0001F3B5"), "%F0%9F%8E%B5"},
        EscapeCase{"LoneHighSurrogate", units(u"a\xD83C"), "a%EF%BF%BD"},
        EscapeCase{"LoneLowSurrogate", units(u"\xDFB5z"), "%EF%BF%BDz"},
        EscapeCase{"HighSurrogateBeforeALetter", units(u"\xD83Cx"), "%EF%BF%BDx"},
        EscapeCase{"SurrogatesInTheWrongOrder", units(u"\xDFB5\xD83C"), "%EF%BF%BD%EF%BF%BD"},
        EscapeCase{"Empty", text(""), ""}, EscapeCase{"Null", NMBStringRef(), ""}),
    caseName<EscapeCase>);

audioRecord allTags()
{
    audioRecord record;
    record.title = text("Blue Sky");
    record.album = text("Rock & Roll");
    record.artist = text("Up/Down");
    record.year = 2009;
    record.genreText = text("Caf\u00E9");
    record.composer = text("a+b");
    return record;
}

struct Item {
    NimbaraSearchKind kind;
    std::string title;
    std::string url;
    friend bool operator==(const Item&, const Item&) = default;
};

void PrintTo(const Item& item, std::ostream* out) { *out << item.title << " -> " << item.url; }

std::vector<Item> items(const audioRecord& record)
{
    std::vector<Item> all;
    for (const NimbaraSearch& s : nimbaraSearches(record)) all.push_back({s.kind, utf8(s.menuTitle), utf8(s.url)});
    return all;
}

TEST(NimbaraSearches, EveryTagInMenuOrder)
{
    const std::vector<Item> expected = {
        {NimbaraSearchKind::song, "Find all songs \"Blue Sky\" in Nimbara", "nimbara://find/audio/&song=Blue%20Sky"},
        {NimbaraSearchKind::album, "Find all songs of album \"Rock & Roll\" in Nimbara",
            "nimbara://find/audio/&album=Rock%20%26%20Roll"},
        {NimbaraSearchKind::artist, "Find all songs of artist \"Up/Down\" in Nimbara",
            "nimbara://find/audio/&artist=Up%2FDown"},
        {NimbaraSearchKind::year, "Find all songs of 2009 in Nimbara", "nimbara://find/audio/&year=2009"},
        {NimbaraSearchKind::genre, "Find all songs of genre \"Caf\u00E9\" in Nimbara",
            "nimbara://find/audio/&genre=Caf%C3%A9"},
        {NimbaraSearchKind::composer, "Find all songs of composer \"a+b\" in Nimbara",
            "nimbara://find/audio/&composer=a%2Bb"},
    };
    EXPECT_EQ(items(allTags()), expected);
}

TEST(NimbaraSearches, EachTagOnItsOwn)
{
    const audioRecord all = allTags();
    const std::pair<NimbaraSearchKind, void (*)(audioRecord&, const audioRecord&)> cases[] = {
        {NimbaraSearchKind::song, [](audioRecord& r, const audioRecord& a) { r.title = a.title; }},
        {NimbaraSearchKind::album, [](audioRecord& r, const audioRecord& a) { r.album = a.album; }},
        {NimbaraSearchKind::artist, [](audioRecord& r, const audioRecord& a) { r.artist = a.artist; }},
        {NimbaraSearchKind::year, [](audioRecord& r, const audioRecord& a) { r.year = a.year; }},
        {NimbaraSearchKind::genre, [](audioRecord& r, const audioRecord& a) { r.genreText = a.genreText; }},
        {NimbaraSearchKind::composer, [](audioRecord& r, const audioRecord& a) { r.composer = a.composer; }},
    };
    const std::vector<Item> every = items(all);
    for (size_t i = 0; i < std::size(cases); ++i) {
        audioRecord record;
        cases[i].second(record, all);
        const std::vector<Item> one = items(record);
        ASSERT_EQ(one.size(), 1u) << i;
        EXPECT_EQ(one[0].kind, cases[i].first);
        EXPECT_EQ(one[0], every[i]);
    }
}

TEST(NimbaraSearches, OnlyAYear)
{
    audioRecord record;
    record.year = 1999;
    const std::vector<Item> expected = {
        {NimbaraSearchKind::year, "Find all songs of 1999 in Nimbara", "nimbara://find/audio/&year=1999"}};
    EXPECT_EQ(items(record), expected);
}

TEST(NimbaraSearches, NothingForAnEmptyRecordOrYearZero)
{
    EXPECT_TRUE(nimbaraSearches(audioRecord()).empty());
    audioRecord record = allTags();
    record.year = 0;
    for (const Item& item : items(record)) EXPECT_NE(item.kind, NimbaraSearchKind::year);
    EXPECT_EQ(items(record).size(), 5u);
}

TEST(NimbaraSearches, EmptyTextIsPresent)
{
    audioRecord record;
    record.composer = text("");
    const std::vector<Item> expected = {
        {NimbaraSearchKind::composer, "Find all songs of composer \"\" in Nimbara", "nimbara://find/audio/&composer="}};
    EXPECT_EQ(items(record), expected);
}

}  // namespace
