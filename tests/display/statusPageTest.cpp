/*
 * Checks the web addresses built from a playing song and from the web settings. listeningStatusURL
 * joins host, fixed words, artist and title; the page functions combine hosts and a button id.
 * When a part they need is missing, they answer a null string, which the tests tell apart from an
 * empty text. Fixed words are joined by plus signs while tag texts are percent-escaped, so a plus
 * in a tag cannot be taken for a blank.
 */
#include "display/statusPage.h"

#include "display/nimbaraSearch.h"
#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const NMBStringRef& s) { return NMBStringCopyUTF8Text(s); }
NMBStringRef text(std::string_view s) { return NMBStringFromLiteral(s); }

// A null argument leaves the tag null, and an empty one sets an empty text. The difference
// matters: a missing tag gives no address, while two empty ones give "Listening+to:++-+".
audioRecord song(const char* artist, const char* title)
{
    audioRecord record;
    if (artist) record.artist = text(artist);
    if (title) record.title = text(title);
    return record;
}

struct StatusCase {
    std::string name;
    const char* artist;
    const char* title;
    const char* expectedQuery;  // behind "https://twitter.com/home/?status="
};

class ListeningStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(ListeningStatus, EscapesArtistAndTitle)
{
    const StatusCase& c = GetParam();
    // The host is the default of the settings, so these rows depend on that default as well as on
    // the escaping.
    const NMBStringRef url = listeningStatusURL(song(c.artist, c.title), WebSettings().twitterHost);
    ASSERT_FALSE(url.isNull());
    EXPECT_EQ(utf8(url), std::string("https://twitter.com/home/?status=") + c.expectedQuery);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListeningStatus,
    ::testing::Values(
        StatusCase{"AmpersandAndSpaces", "Salt & Sand", "Blue Sky", "Listening+to:+Salt%20%26%20Sand+-+Blue%20Sky"},
        StatusCase{"PlusStaysAPlus", "Band", "1+1", "Listening+to:+Band+-+1%2B1"},
        StatusCase{"Reserved", "AC/DC", "What?=;:@$,", "Listening+to:+AC%2FDC+-+What%3F%3D%3B%3A%40%24%2C"},
        StatusCase{"Excluded", "{curly} <angle>", "#1 50%", "Listening+to:+%7Bcurly%7D%20%3Cangle%3E+-+%231%2050%25"},
        StatusCase{"MarksStay", "Guns N' Roses", "Live! (Vol. 2) ~*_-",
            "Listening+to:+Guns%20N'%20Roses+-+Live!%20(Vol.%202)%20~*_-"},
        StatusCase{"NonAscii", "Sigur R\u00F3s", "\U0001F3B5", "Listening+to:+Sigur%20R%C3%B3s+-+%F0%9F%8E%B5"},
        StatusCase{"EmptyTexts", "", "", "Listening+to:++-+"}),
    caseName<StatusCase>);

TEST(ListeningStatus, NeedsTitleArtistAndHost)
{
    EXPECT_TRUE(listeningStatusURL(song(nullptr, "Blue Sky"), "twitter.com").isNull());
    EXPECT_TRUE(listeningStatusURL(song("Salt & Sand", nullptr), "twitter.com").isNull());
    EXPECT_TRUE(listeningStatusURL(song(nullptr, nullptr), "twitter.com").isNull());
    // An empty host counts as missing, although empty tag texts do not.
    EXPECT_TRUE(listeningStatusURL(song("Salt & Sand", "Blue Sky"), "").isNull());
}

TEST(ListeningStatus, HostFromTheSetting)
{
    EXPECT_EQ(utf8(listeningStatusURL(song("A", "B"), "social.example.org")),
        "https://social.example.org/home/?status=Listening+to:+A+-+B");
}

// Both escapings leave and escape the same characters; they differ only in how they are written.
TEST(ListeningStatus, EscapesEveryCharacterAsTheSearchesDo)
{
    // Runs over the units 0 to 0xFF: controls, ASCII and Latin-1. The string is built with a
    // length of one, so the zero character is kept as well.
    for (char16_t unit = 0; unit < 0x100; ++unit) {
        audioRecord record;
        record.artist = NMBStringRef::fromUnits(std::u16string(1, unit));
        record.title = text("x");
        const std::string url = utf8(listeningStatusURL(record, "h"));
        EXPECT_EQ(url, "https://h/home/?status=Listening+to:+" + utf8(NMBStringConvertToURL(record.artist)) + "+-+x")
            << int{unit};
    }
}

TEST(WebPages, DefaultSettings)
{
    const WebSettings settings;
    EXPECT_EQ(settings.twitterHost, "twitter.com");
    EXPECT_EQ(settings.donationHost, "www.paypal.com");
    // No address is invented for the maker: help, home and donation stay disabled.
    EXPECT_TRUE(helpPageURL(settings).isNull());
    EXPECT_TRUE(homePageURL(settings).isNull());
    EXPECT_TRUE(donationPageURL(settings).isNull());
}

TEST(WebPages, AddressesFromTheSettings)
{
    WebSettings settings;
    settings.makerHost = "www.example.org";
    settings.donationButtonId = "ABC123";
    // With only the maker's host and the button id set, the donation address still needs its host,
    // which comes from the default.
    EXPECT_EQ(utf8(helpPageURL(settings)), "https://www.example.org/en/en/en/tunewell.html");
    EXPECT_EQ(utf8(homePageURL(settings)), "https://www.example.org/");
    EXPECT_EQ(
        utf8(donationPageURL(settings)), "https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=ABC123");
}

TEST(WebPages, DonationNeedsHostAndButton)
{
    WebSettings settings;
    // The button id is escaped like a tag text: "A&B C" has to arrive as "A%26B%20C", or the
    // ampersand would start a new parameter.
    settings.donationButtonId = "A&B C";
    EXPECT_EQ(utf8(donationPageURL(settings)),
        "https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=A%26B%20C");
    settings.donationHost.clear();
    EXPECT_TRUE(donationPageURL(settings).isNull());
}

}  // namespace
