/*
 * Tests how sizes, fractions, durations and padded numbers are turned into text, and how the
 * number locale is chosen from environment values. The formatting functions take no locale
 * argument but follow one set for the whole process. Tests that change it must therefore restore
 * the default with useDefaultTestLocalization, or later tests would see foreign separators.
 */
#include "foundation/numberFormatting.h"
#include "foundation/applicationIdentifier.h"
#include "support/testEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const NMBStringRef& s) { return NMBStringCopyUTF8Text(s); }

struct SizeCase {
    uint64_t bytes;
    const char* expected;
};

class SizeText : public ::testing::TestWithParam<SizeCase> { };

TEST_P(SizeText, UsesPowersOf1024AndOneFractionDigit)
{
    EXPECT_EQ(utf8(NMBStringMakeSizeString(GetParam().bytes)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeText,
    ::testing::Values(SizeCase{0, "0.0 KB"}, SizeCase{1, "0.0 KB"}, SizeCase{52, "0.1 KB"}, SizeCase{1536, "1.5 KB"},
        SizeCase{1048576, "1,024.0 KB"}, SizeCase{1049599, "1,025.0 KB"}, SizeCase{1049600, "1.0 MB"},
        SizeCase{5000000, "4.8 MB"}, SizeCase{1073741824, "1,024.0 MB"}, SizeCase{1073742848, "1.0 GB"},
        SizeCase{1099511628800ull, "1.0 TB"}, SizeCase{UINT64_MAX, "16,777,216.0 TB"}));

TEST(FractionText, HasExactlyOneFractionDigit)
{
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(44.1)), "44.1");
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(48.0)), "48.0");
    // The decimal value of the number is rounded, half to even: 22050 Hz reads 22.0 kHz.
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(22.05)), "22.0");
    // Also a tie, but the digit 1 is odd, so it goes up to 2, where 22.05 went down to 0.
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(22.15)), "22.2");
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(0.25)), "0.2");  // half to even
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(0.75)), "0.8");
}

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        initStringBundleWithLocalization(NMBStringFromLiteral(kTunewellApplicationIdentifier), "de");
        nmbStringInitStringForLocale("de_DE");
    }
    // Runs after failed tests as well, so German settings do not leak into the next test.
    void TearDown() override { useDefaultTestLocalization(); }
};

TEST_F(GermanLocale, SwapsTheSeparators)
{
    EXPECT_EQ(utf8(NMBStringMakeSizeString(1048576)), "1.024,0 KB");
    EXPECT_EQ(utf8(NMBStringMakeSizeString(1536)), "1,5 KB");
    EXPECT_EQ(utf8(NMBMakeFloatingFractionString(44.1)), "44,1");
    // Durations and padded numbers have no decimal or grouping separator and read the same in each
    // locale.
    EXPECT_EQ(utf8(NMBStringMakeDurationString(3601)), "1:00:01");
    EXPECT_EQ(utf8(NMBStringMakePaddedNumberString(7)), "07");
}

struct GroupingCase {
    const char* locale;
    double value;
    const char* expected;
};

// Every locale groups the integer part, four digits too, as the size texts show it.
TEST(NumberGrouping, InEveryLocale)
{
    // Spanish and Polish rules usually leave four digits ungrouped, so their 1024 shows that
    // grouping is forced. The Polish separator is a no-break space.
    const GroupingCase cases[] = {{"en_US", 1024.0, "1,024.0"}, {"de_DE", 1024.0, "1.024,0"},
        {"es_ES", 1024.0, "1.024,0"}, {"pl_PL", 1024.0, "1\u00A0024,0"}, {"es_ES", 1048576.0, "1.048.576,0"},
        {"es_ES", 999.0, "999,0"}};
    for (const GroupingCase& c : cases) {
        nmbStringInitStringForLocale(c.locale);
        EXPECT_EQ(utf8(NMBMakeFloatingFractionString(c.value)), c.expected) << c.locale;
    }
    // The loop uses EXPECT, which goes on after a failure, so this line is reached and the locale
    // restored.
    useDefaultTestLocalization();
}

struct DurationCase {
    uint32_t seconds;
    const char* expected;
};

TEST(DurationText, MinutesUpToAnHourThenHours)
{
    // Exactly one hour still reads 60:00; hours begin at 3601. They are neither wrapped nor
    // grouped: 4294967295 s is 1193046 h and 1695 s, which is 28:15.
    const DurationCase cases[] = {{0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "60:00"},
        {3601, "1:00:01"}, {36000, "10:00:00"}, {70000, "19:26:40"}, {UINT32_MAX, "1193046:28:15"}};
    for (const DurationCase& c : cases)
        EXPECT_EQ(utf8(NMBStringMakeDurationString(c.seconds)), c.expected) << c.seconds;
}

TEST(PaddedNumber, AtLeastTwoDigits)
{
    EXPECT_EQ(utf8(NMBStringMakePaddedNumberString(0)), "00");
    EXPECT_EQ(utf8(NMBStringMakePaddedNumberString(7)), "07");
    EXPECT_EQ(utf8(NMBStringMakePaddedNumberString(10)), "10");
    EXPECT_EQ(utf8(NMBStringMakePaddedNumberString(123)), "123");
}

TEST(NumberLocale, ComesFromTheEnvironment)
{
    // The first value that is set decides, and its encoding suffix is cut off. "C" names no
    // language, so it ends at en_US, as does having no value at all.
    EXPECT_EQ(numberLocaleFromEnvironment("de_DE.UTF-8", "en_US", nullptr), "de_DE");
    EXPECT_EQ(numberLocaleFromEnvironment(nullptr, "fr_CH.UTF-8", "de_DE"), "fr_CH");
    EXPECT_EQ(numberLocaleFromEnvironment(nullptr, nullptr, "C.UTF-8"), "en_US");
    EXPECT_EQ(numberLocaleFromEnvironment(nullptr, nullptr, nullptr), "en_US");
}

}  // namespace
