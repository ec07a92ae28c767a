#include "display/statusPage.h"

#include "display/displayText.h"
#include "display/percentEscapes.h"

using displayText::joined;

namespace {

// Reserved and excluded characters alike, so that nothing in a name reads as URL syntax.
constexpr std::string_view kStatusCharactersToEscape = ";/?:@&=$+{}<>,";

NMBStringRef settingText(std::string_view utf8) noexcept
{
    return NMBStringFromUTF8(utf8.data(), static_cast<int32_t>(utf8.size()));
}

// "Listening+to:+" in the user's language: the table's words escaped, a blank as '+'.
NMBStringRef listeningWords() noexcept
{
    constexpr int16_t kListeningToIndex = 6;
    const NMBStringRef words = iuGetIndCFString(displayText::kDisplayWordsTable, kListeningToIndex);
    if (words.isNull() || words.view().empty() || words.view().starts_with(u"STR#")) return joined("Listening+to:+");
    try {
        const NMBStringRef escapedWords = percentEscapedString(words, "/?@&=$+{}<>,;");
        const std::u16string_view escaped = escapedWords.view();
        std::u16string plussed;
        for (size_t at = 0; at < escaped.size(); ++at) {
            if (escaped.substr(at, 3) == u"%20") {
                plussed.push_back(u'+');
                at += 2;
            } else {
                plussed.push_back(escaped[at]);
            }
        }
        return NMBStringRef::fromUnits(std::move(plussed));
    } catch (...) {
        return {};
    }
}

}  // namespace

NMBStringRef listeningStatusURL(const audioRecord& record, std::string_view twitterHost) noexcept
{
    if (record.title.isNull() || record.artist.isNull() || twitterHost.empty()) return {};
    const NMBStringRef artist = percentEscapedString(record.artist, kStatusCharactersToEscape);
    const NMBStringRef title = percentEscapedString(record.title, kStatusCharactersToEscape);
    if (artist.isNull() || title.isNull()) return {};
    return joined("https://", settingText(twitterHost), "/home/?status=", listeningWords(), artist, "+-+", title);
}

NMBStringRef helpPageURL(const WebSettings& settings) noexcept
{
    if (settings.makerHost.empty()) return {};
    return joined("https://", settingText(settings.makerHost), "/en/en/en/tunewell.html");
}

NMBStringRef homePageURL(const WebSettings& settings) noexcept
{
    if (settings.makerHost.empty()) return {};
    return joined("https://", settingText(settings.makerHost), "/");
}

NMBStringRef donationPageURL(const WebSettings& settings) noexcept
{
    if (settings.donationHost.empty() || settings.donationButtonId.empty()) return {};
    const NMBStringRef buttonId =
        percentEscapedString(settingText(settings.donationButtonId), kStatusCharactersToEscape);
    if (buttonId.isNull()) return {};
    return joined(
        "https://", settingText(settings.donationHost), "/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=", buttonId);
}
