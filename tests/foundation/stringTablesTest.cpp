#include "foundation/applicationIdentifier.h"
#include "foundation/stringEngine.h"
#include "support/testEnvironment.h"

#include <gtest/gtest.h>

namespace {

const NMBStringRef kOurBundle = NMBStringFromLiteral(kTunewellApplicationIdentifier);

class StringTables : public ::testing::Test {
protected:
    void TearDown() override { useDefaultTestLocalization(); }
};

TEST_F(StringTables, GenreNamesSitAtCodePlusOne)
{
    EXPECT_EQ(iuGetIndCFString(513, 1).view(), u"Blues");
    EXPECT_EQ(iuGetIndCFString(513, 18).view(), u"Rock");
    EXPECT_EQ(iuGetIndCFString(513, 80).view(), u"Hard Rock");    // last of the original list
    EXPECT_EQ(iuGetIndCFString(513, 81).view(), u"Folk");         // first of the extension
    EXPECT_EQ(iuGetIndCFString(513, 126).view(), u"Dance Hall");  // code 125
    EXPECT_EQ(NMBStringGetFromTable(513, 18).view(), u"Rock");
}

TEST_F(StringTables, EveryGenreAndUnitIsThereInEveryLocalization)
{
    for (const char* localization : {"en", "de"}) {
        initStringBundleWithLocalization(kOurBundle, localization);
        for (int16_t index = 1; index <= 126; ++index) {
            const NMBStringRef name = iuGetIndCFString(513, index);
            EXPECT_FALSE(NMBStringBeginsWithCString(name, "STR#", 1)) << localization << " genre " << index;
            EXPECT_GT(NMBStringGetLength(name), 0);
        }
        for (const int16_t entry : {int16_t{46}, int16_t{3}, int16_t{31}, int16_t{123}})
            EXPECT_TRUE(NMBStringBeginsWithCString(iuGetIndCFString(1001, entry), " ", 1)) << localization;
        for (int16_t word = 1; word <= 4; ++word)  // the display fields' words
            EXPECT_TRUE(NMBStringBeginsWithCString(iuGetIndCFString(1002, word), " ", 1)) << localization << word;
    }
}

TEST_F(StringTables, GermanTableTranslates)
{
    initStringBundleWithLocalization(kOurBundle, "de_AT");
    EXPECT_EQ(iuGetIndCFString(513, 33).view(), u"Klassik");  // falls back from de_AT to de
    EXPECT_EQ(iuGetIndCFString(513, 18).view(), u"Rock");
    initStringBundleWithLocalization(kOurBundle, "fr_FR");  // no French table: English
    EXPECT_EQ(iuGetIndCFString(513, 33).view(), u"Classical");
}

TEST_F(StringTables, MissingKeyAnswersTheKeyText)
{
    EXPECT_EQ(iuGetIndCFString(513, 0).view(), u"STR#513:0");
    EXPECT_EQ(iuGetIndCFString(513, 193).view(), u"STR#513:193");
    EXPECT_EQ(iuGetIndCFString(513, -1).view(), u"STR#513:-1");
    EXPECT_EQ(iuGetIndCFString(-32768, 32767).view(), u"STR#-32768:32767");
}

TEST_F(StringTables, AnUnknownBundleHasNoTexts)
{
    initStringBundleWithLocalization(NMBStringFromLiteral("org.example.Other"), "en");
    EXPECT_EQ(iuGetIndCFString(513, 18).view(), u"STR#513:18");
}

struct EnvironmentCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST(StringBundleLocalization, ComesFromTheEnvironmentInPrecedence)
{
    const EnvironmentCase cases[] = {
        {"de_DE.UTF-8", "fr_FR", "en_US", "de_DE"},
        {"", "fr_FR.UTF-8@euro", "en_US", "fr_FR"},
        {nullptr, nullptr, "pt_BR.UTF-8", "pt_BR"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "en"},
    };
    for (const EnvironmentCase& c : cases)
        EXPECT_EQ(stringBundleLocalizationFromEnvironment(c.lcAll, c.lcMessages, c.lang), c.expected);
}

}  // namespace
