#include "foundation/stringEngine.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

NMBStringRef lit(std::string_view utf8) { return NMBStringFromLiteral(utf8); }

constexpr uint8_t kIgnoreCase = 0;
constexpr uint8_t kMatchCase = 1;

enum class Op { position, contains, beginsWith, endsWith };

struct SearchCase {
    const char* name;
    Op op;
    NMBStringRef text;
    NMBStringRef find;
    uint8_t caseFlag;
    int32_t expected;  // a position, or 1 and 0 for true and false
    uint32_t start = 0;
};

int32_t run(const SearchCase& c)
{
    switch (c.op) {
    case Op::position: return NMBStringPosition(c.text, c.find, c.start, c.caseFlag);
    case Op::contains: return NMBStringContains(c.text, c.find, c.caseFlag) ? 1 : 0;
    case Op::beginsWith: return NMBStringBeginsWith(c.text, c.find, c.caseFlag) ? 1 : 0;
    case Op::endsWith: return NMBStringEndsWith(c.text, c.find, c.caseFlag) ? 1 : 0;
    }
    return -2;
}

class Search : public ::testing::TestWithParam<SearchCase> { };

TEST_P(Search, Answers) { EXPECT_EQ(run(GetParam()), GetParam().expected); }

// "e" + combining acute is canonically equivalent to the precomposed "é".
const NMBStringRef kDecomposedCafe = lit("Cafe\u0301 Noir");
const NMBStringRef kPrecomposedCafe = lit("Caf\u00E9 Noir");

INSTANTIATE_TEST_SUITE_P(Cases, Search,
    ::testing::Values(SearchCase{"slashInTrack", Op::position, lit("3/12"), lit("/"), kIgnoreCase, 1},
        SearchCase{"noSlash", Op::position, lit("12"), lit("/"), kIgnoreCase, -1},
        SearchCase{"startAtLength", Op::position, lit("3/12"), lit("/"), kIgnoreCase, -1, 4},
        SearchCase{"startPastLength", Op::position, lit("3/12"), lit("2"), kIgnoreCase, -1, 0xFFFFFFFFu},
        SearchCase{"startSkipsEarlierMatch", Op::position, lit("a/b/c"), lit("/"), kIgnoreCase, 3, 2},
        SearchCase{"nullText", Op::position, NMBStringRef(), lit("/"), kIgnoreCase, -1},
        SearchCase{"nullFind", Op::position, lit("a/b"), NMBStringRef(), kIgnoreCase, -1},
        SearchCase{"emptyFind", Op::position, lit("a/b"), lit(""), kIgnoreCase, -1},
        SearchCase{"caseIgnored", Op::position, lit("Hello World"), lit("WORLD"), kIgnoreCase, 6},
        SearchCase{"caseMatched", Op::position, lit("Hello World"), lit("WORLD"), kMatchCase, -1},
        SearchCase{"precomposedFindsDecomposed", Op::position, kDecomposedCafe, lit("caf\u00E9"), kIgnoreCase, 0},
        SearchCase{"decomposedFindsPrecomposed", Op::position, kPrecomposedCafe, lit("CAFE\u0301"), kIgnoreCase, 0},
        SearchCase{"equivalentWithCaseFlag", Op::position, kDecomposedCafe, lit("Caf\u00E9"), kMatchCase, 0},
        // Positions count the searched string's own units: the decomposed é takes two.
        SearchCase{"positionAfterDecomposed", Op::position, kDecomposedCafe, lit("noir"), kIgnoreCase, 6},
        SearchCase{"positionAfterPrecomposed", Op::position, kPrecomposedCafe, lit("noir"), kIgnoreCase, 5},
        SearchCase{"noMatchInsideComposedCharacter", Op::position, kPrecomposedCafe, lit("cafe"), kIgnoreCase, -1},
        SearchCase{
            "combiningMarksInEitherOrder", Op::contains, lit("q\u0323\u0307"), lit("q\u0307\u0323"), kMatchCase, 1},
        SearchCase{"sharpSFoldsToSs", Op::contains, lit("Stra\u00DFe"), lit("STRASSE"), kIgnoreCase, 1},
        SearchCase{"accentIsNotIgnored", Op::contains, lit("Caf\u00E9"), lit("Cafe"), kIgnoreCase, 0},
        SearchCase{"surrogatePairPosition", Op::position, lit("\U0001F3B5x"), lit("X"), kIgnoreCase, 2},
        SearchCase{"containsNullText", Op::contains, NMBStringRef(), lit("a"), kIgnoreCase, 0},
        SearchCase{"containsNullFind", Op::contains, lit("a"), NMBStringRef(), kIgnoreCase, 0},
        SearchCase{"beginsWithParenthesis", Op::beginsWith, lit("(17)"), lit("("), kIgnoreCase, 1},
        SearchCase{"beginsWithLater", Op::beginsWith, lit("x(17)"), lit("("), kIgnoreCase, 0},
        SearchCase{"beginsWithNull", Op::beginsWith, NMBStringRef(), lit("("), kIgnoreCase, 0},
        SearchCase{"beginsWithItunnorm", Op::beginsWith, lit("itunnorm 0000"), lit("iTunNORM"), kIgnoreCase, 1},
        SearchCase{"endsWithMp3", Op::endsWith, lit("Song.mp3"), lit(".MP3"), kIgnoreCase, 1},
        SearchCase{"endsWithMp3MatchCase", Op::endsWith, lit("Song.mp3"), lit(".MP3"), kMatchCase, 0},
        SearchCase{"endsWithTwice", Op::endsWith, lit("A.mp3.mp3"), lit(".MP3"), kIgnoreCase, 1},
        SearchCase{"endsWithEarlierOnly", Op::endsWith, lit("A.mp3.txt"), lit(".MP3"), kIgnoreCase, 0},
        SearchCase{"endsWithAccentedName", Op::endsWith, lit("Caf\u00E9.MP3"), lit(".mp3"), kIgnoreCase, 1},
        SearchCase{"endsWithLongerFind", Op::endsWith, lit("mp3"), lit(".mp3"), kIgnoreCase, 0},
        SearchCase{"endsWithNull", Op::endsWith, NMBStringRef(), lit(".mp3"), kIgnoreCase, 0},
        SearchCase{"endsWithEmptyString", Op::endsWith, lit(""), lit(".mp3"), kIgnoreCase, 0},
        SearchCase{"endsWithCutsCombiningSequence", Op::endsWith, lit("x.mp3\u0301"), lit(".mp3"), kIgnoreCase, 0},
        SearchCase{
            "endsWithPrecomposedFindsDecomposedTail", Op::endsWith, lit("Cafe\u0301"), lit("\u00C9"), kIgnoreCase, 1},
        SearchCase{
            "endsWithMarksInEitherOrder", Op::endsWith, lit("xa\u0323\u0307"), lit("a\u0307\u0323"), kMatchCase, 1},
        SearchCase{"endsWithExpansionWhole", Op::endsWith, lit("Gro\u00DF"), lit("SS"), kIgnoreCase, 1},
        SearchCase{"endsWithExpansionHalf", Op::endsWith, lit("Gro\u00DF"), lit("S"), kIgnoreCase, 0},
        SearchCase{"beginsWithExpansionWhole", Op::beginsWith, lit("Stra\u00DFe"), lit("STRASS"), kIgnoreCase, 1},
        SearchCase{"beginsWithExpansionHalf", Op::beginsWith, lit("Stra\u00DFe"), lit("STRAS"), kIgnoreCase, 0},
        // The pattern is longer than the text only until "ß" folds to "ss".
        SearchCase{"beginsWithLongerAfterFolding", Op::beginsWith, lit("Stra\u00DFe"), lit("STRASSE"), kIgnoreCase, 1},
        SearchCase{"endsWithLongerAfterFolding", Op::endsWith, lit("Stra\u00DFe"), lit("STRASSE"), kIgnoreCase, 1},
        SearchCase{"endsWithLongerTailAfterFolding", Op::endsWith, lit("Gro\u00DF"), lit("ROSS"), kIgnoreCase, 1},
        SearchCase{"beginsWithLongerMatchCase", Op::beginsWith, lit("Stra\u00DFe"), lit("STRASSE"), kMatchCase, 0},
        SearchCase{"beginsWithLongerAsciiText", Op::beginsWith, lit("Strase"), lit("STRASSE"), kIgnoreCase, 0},
        SearchCase{"beginsWithLongerStillLonger", Op::beginsWith, lit("Stra\u00DFe"), lit("STRASSEN"), kIgnoreCase, 0},
        SearchCase{"beginsWithBaseOfComposedCharacter", Op::beginsWith, lit("e\u0301x"), lit("e"), kIgnoreCase, 0},
        SearchCase{"beginsWithMarksInEitherOrder", Op::beginsWith, lit("a\u0307\u0323b"), lit("a\u0323\u0307"),
            kMatchCase, 1}),
    caseName<SearchCase>);

TEST(SearchWithCString, UsesTheSameRules)
{
    EXPECT_TRUE(NMBStringEndsWithCString(lit("Song.mp3"), ".MP3", kIgnoreCase));
    EXPECT_FALSE(NMBStringEndsWithCString(lit("Song.mp3"), ".MP3", kMatchCase));
    EXPECT_TRUE(NMBStringBeginsWithCString(lit("(17)"), "(", kIgnoreCase));
    EXPECT_FALSE(NMBStringBeginsWithCString(lit("x(17)"), "(", kIgnoreCase));
    EXPECT_FALSE(NMBStringBeginsWithCString(lit("x"), nullptr, kIgnoreCase));
    // ISO-8859-1 bytes, and texts longer than the short-text buffer.
    EXPECT_TRUE(NMBStringEndsWithCString(lit("Caf\u00E9"), "\xC9", kIgnoreCase));
    const std::string longSuffix(100, 'x');
    EXPECT_TRUE(NMBStringEndsWithCString(lit("a" + longSuffix), longSuffix.c_str(), kIgnoreCase));
    EXPECT_FALSE(NMBStringEndsWithCString(lit(longSuffix), ("a" + longSuffix).c_str(), kIgnoreCase));
}

}  // namespace
