/*
 * Tests the string type the other code builds on: creation from bytes and UTF-16 units, lifetime,
 * queries, number reading, and conversion back to UTF-8 and to file system paths. Text is held as
 * UTF-16 units, so most tests decode an input and compare the units or convert them back. Null and
 * empty are kept apart throughout: refused input gives null, while zero characters give a valid
 * string.
 */
#include "foundation/stringEngine.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the units as they are, so a test can build strings with unpaired surrogates, which no
// UTF-8 literal can express.
NMBStringRef u16(std::u16string_view units) { return NMBStringRef::fromUnits(units); }
NMBStringRef lit(std::string_view utf8) { return NMBStringFromLiteral(utf8); }

TEST(StringLifetime, NullAndEmptyAreDifferentValues)
{
    // Despite its name, NMBStringGetEmpty gives a string that is not valid, and a string of length
    // 0 does not compare equal to it.
    EXPECT_FALSE(NMBStringIsValid(NMBStringGetEmpty()));
    const NMBStringRef empty = NMBStringFromCString("", 0);
    EXPECT_TRUE(NMBStringIsValid(empty));
    EXPECT_EQ(NMBStringGetLength(empty), 0);
    EXPECT_FALSE(empty == NMBStringGetEmpty());
}

TEST(StringLifetime, ReleaseClearsTheVariableAndOtherHoldersKeepTheString)
{
    NMBStringRef nothing;
    EXPECT_EQ(NMBStringRelease(&nothing), 0);
    EXPECT_TRUE(nothing.isNull());

    NMBStringRef held = lit("kept");
    NMBStringRef other = held;
    // Releasing clears only the variable that is passed in. `other` holds the same text and must
    // keep it.
    EXPECT_EQ(NMBStringRelease(&held), 0);
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(other.view(), u"kept");

    NMBStringInvalidate(&other);
    EXPECT_TRUE(other.isNull());
}

struct DecodeCase {
    const char* name;
    // Unsigned, so that values above 0x7F can stand in the braces without a narrowing error.
    std::vector<unsigned char> bytes;
    bool utf8;  // NMBStringFromUTF8, else NMBStringFromCString
    std::u16string expected;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(Decoding, GivesTheExpectedUnits)
{
    const DecodeCase& c = GetParam();
    const char* bytes = reinterpret_cast<const char*>(c.bytes.data());
    const auto count = static_cast<int32_t>(c.bytes.size());
    const NMBStringRef s = c.utf8 ? NMBStringFromUTF8(bytes, count) : NMBStringFromCString(bytes, count);
    ASSERT_TRUE(NMBStringIsValid(s));
    EXPECT_EQ(s.view(), c.expected);
}

// One malformed sequence sends the entire input to Latin-1, one unit per byte: ED A0 80 becomes
// three units, and in 41 C3 the valid A is kept beside U+00C3. Well-formed input shrinks instead,
// as the five bytes of the first case give four units. The expected text with a zero inside needs
// its length of 3, because a plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(Bytes, Decoding,
    ::testing::Values(DecodeCase{"utf8Cafe", {0x43, 0x61, 0x66, 0xC3, 0xA9}, true, u"Caf\u00E9"},
        // Latin-1 where UTF-8 was expected reads as Latin-1, not as nothing.
        DecodeCase{"utf8FallsBackToLatin1", {0xE9, 0x74, 0xE9}, true, u"\u00E9t\u00E9"},
        DecodeCase{"utf8FourBytes", {0xF0, 0x9F, 0x8E, 0xB5}, true, u"\U0001F3B5"},
        DecodeCase{"utf8OverlongIsNotUTF8", {0xC0, 0xAF}, true, u"\u00C0\u00AF"},
        DecodeCase{"utf8EncodedSurrogateIsNotUTF8", {0xED, 0xA0, 0x80}, true, u"\u00ED\u00A0\u0080"},
        DecodeCase{"utf8TruncatedSequence", {0x41, 0xC3}, true, u"A\u00C3"},
        DecodeCase{"utf8KeepsByteOrderMark", {0xEF, 0xBB, 0xBF, 0x41}, true, u"\uFEFFA"},
        DecodeCase{"latin1Digits", {0x32, 0x30, 0x30, 0x34}, false, u"2004"},
        DecodeCase{"latin1ZeroByteIsACharacter", {0x41, 0x00, 0x42}, false, std::u16string(u"A\0B", 3)},
        DecodeCase{"latin1HighBytes", {0xE9, 0xFF, 0x80}, false, u"\u00E9\u00FF\u0080"}),
    caseName<DecodeCase>);

TEST(StringCreation, RefusesUnusableInput)
{
    EXPECT_TRUE(NMBStringFromCString(nullptr, 3).isNull());
    EXPECT_TRUE(NMBStringFromCString("abc", -1).isNull());
    EXPECT_TRUE(NMBStringFromUTF8("abc", -2).isNull());
    // A null pointer is accepted when the count is 0, since nothing is read from it, and gives an
    // empty string.
    EXPECT_TRUE(NMBStringIsValid(NMBStringFromUTF8(nullptr, 0)));
}

TEST(StringCreation, UTF16IsCopiedAsItIs)
{
    // Neither the leading byte order mark nor the final zero has a special meaning here: both are
    // counted and kept.
    const char16_t units[] = {0xFEFF, u'H', u'i', 0};
    const NMBStringRef s = NMBStringFromUTF16(units, 4);
    EXPECT_EQ(NMBStringGetLength(s), 4);
    EXPECT_EQ(NMBStringGetUniChar(s, 0), 0xFEFF);
    EXPECT_EQ(NMBStringGetUniChar(s, 3), 0);
}

TEST(StringCreation, SubstringWithinTheStringOnly)
{
    const NMBStringRef s = lit("3/12");
    EXPECT_EQ(NMBStringCreateWithSubstring(s, 2, 2).view(), u"12");
    // Starting right at the end is allowed for zero characters. One step beyond is refused and not
    // shortened: 3 + 2 = 5 exceeds the length of 4.
    EXPECT_EQ(NMBStringCreateWithSubstring(s, 4, 0).view(), u"");
    EXPECT_TRUE(NMBStringCreateWithSubstring(s, 3, 2).isNull());
    EXPECT_TRUE(NMBStringCreateWithSubstring(s, -1, 1).isNull());
    EXPECT_TRUE(NMBStringCreateWithSubstring(NMBStringRef(), 0, 0).isNull());
}

TEST(StringQueries, UniCharOutsideTheStringIsZero)
{
    const NMBStringRef s = lit("ab");
    EXPECT_EQ(NMBStringGetUniChar(s, 1), u'b');
    // A zero can also be a real character of the string, so only the length tells the two apart.
    EXPECT_EQ(NMBStringGetUniChar(s, 2), 0);
    EXPECT_EQ(NMBStringGetUniChar(s, -1), 0);
    EXPECT_EQ(NMBStringGetUniChar(NMBStringRef(), 0), 0);
    EXPECT_EQ(NMBStringGetLength(NMBStringRef()), 0);
}

struct IntCase {
    const char* name;
    NMBStringRef text;
    int32_t expected;
};

class IntValue : public ::testing::TestWithParam<IntCase> { };

TEST_P(IntValue, ReadsTheLeadingNumber) { EXPECT_EQ(NMBStringGetIntValue(GetParam().text), GetParam().expected); }

// Leading white space and one sign are skipped, then digits are read up to the first other
// character, so "12/15" gives 12. A parenthesis is not skipped and gives 0. Numbers beyond 32 bits
// stop at the nearest limit and do not wrap.
INSTANTIATE_TEST_SUITE_P(Texts, IntValue,
    ::testing::Values(IntCase{"null", NMBStringRef(), 0}, IntCase{"empty", lit(""), 0},
        IntCase{"letters", lit("abc"), 0}, IntCase{"track", lit("12/15"), 12},
        IntCase{"leadingBlank", lit(" 2004"), 2004}, IntCase{"leadingTabAndNewline", lit("\t\n7"), 7},
        IntCase{"negative", lit("-7"), -7}, IntCase{"plus", lit("+5x"), 5}, IntCase{"parenthesised", lit("(17)"), 0},
        IntCase{"signAlone", lit("-"), 0}, IntCase{"tooLarge", lit("99999999999"), INT32_MAX},
        IntCase{"tooSmall", lit("-99999999999"), INT32_MIN}, IntCase{"lowestExactly", lit("-2147483648"), INT32_MIN}),
    caseName<IntCase>);

TEST(UTF8Export, SizeAndCopy)
{
    EXPECT_EQ(NMBStringGetUTF8Size(lit("\u00E9")), 2u);
    EXPECT_EQ(NMBStringGetUTF8Size(NMBStringRef()), 0u);
    EXPECT_EQ(NMBStringGetUTF8Size(lit("")), 0u);

    const NMBStringRef s = lit("Caf\u00E9 \U0001F3B5");
    const uint32_t size = NMBStringGetUTF8Size(s);
    // Three letters, two bytes for the accented one, a space and four for the note: 3 + 2 + 1 + 4
    // = 10.
    EXPECT_EQ(size, 10u);
    // The size leaves out a terminator. The spare zero bytes give EXPECT_STREQ an end to find.
    std::vector<uint8_t> buffer(size + 2, 0);
    // Starts at a wrong value, so the check shows that the call sets it.
    uint32_t count = 99;
    NMBStringCopyToUTF8(s, buffer.data(), &count);
    EXPECT_EQ(count, size);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "Caf\u00E9 \U0001F3B5");
}

TEST(UTF8Export, UnpairedSurrogateDoesNotConvert)
{
    const NMBStringRef s = u16(u"a\xD800z");
    // The strict export gives nothing at all, not even the valid letters around the surrogate. A
    // size of 0 thus does not prove that the string is empty.
    EXPECT_EQ(NMBStringGetUTF8Size(s), 0u);
    uint8_t buffer[8] = {};
    uint32_t count = 99;
    NMBStringCopyToUTF8(s, buffer, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer[0], 0);
    // Output text never fails: the surrogate becomes a replacement character.
    EXPECT_EQ(NMBStringCopyUTF8Text(s), "a\uFFFDz");
}

TEST(FileSystemPaths, EveryByteSequenceRoundTrips)
{
    const std::string latin1Name = "/music/caf\xE9.mp3";
    const NMBStringRef s = NMBStringFromFileSystemPath(latin1Name);
    // The byte E9 is not valid UTF-8 here and is kept as the unit 0xDC00 + 0xE9 = 0xDCE9, at index
    // 10 behind "/music/caf". Converting back turns it into the same byte, so a file with such a
    // name can still be opened.
    EXPECT_EQ(NMBStringGetUniChar(s, 10), 0xDCE9);
    std::string back;
    ASSERT_TRUE(NMBStringGetFileSystemPath(s, &back));
    EXPECT_EQ(back, latin1Name);

    const std::string utf8Name = "/music/Caf\xC3\xA9.mp3";
    EXPECT_EQ(NMBStringFromFileSystemPath(utf8Name).view(), u"/music/Caf\u00E9.mp3");
    ASSERT_TRUE(NMBStringGetFileSystemPath(NMBStringFromFileSystemPath(utf8Name), &back));
    EXPECT_EQ(back, utf8Name);

    // A surrogate that stands for no byte has no path.
    EXPECT_FALSE(NMBStringGetFileSystemPath(u16(u"/a\xD800"), &back));
    EXPECT_FALSE(NMBStringGetFileSystemPath(NMBStringRef(), &back));
}

}  // namespace
