// Texts made safe for a terminal, and the base64 of a path's bytes.

#include "cli/textEscapes.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    TerminalEscapes escapes;
    std::string shown;
};

class TerminalText : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(TerminalText, ShowsEveryControlCharacterAsAnEscape)
{
    const EscapeCase& c = GetParam();
    std::string out = "kept:";
    appendTerminalText(c.text, c.escapes, &out);
    EXPECT_EQ(out, "kept:" + c.shown);
}

const TerminalEscapes kValue{};
const TerminalEscapes kLyrics{.keepTabs = true};

INSTANTIATE_TEST_SUITE_P(Cases, TerminalText,
    ::testing::Values(
        EscapeCase{"plain_unicode_is_kept", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5", kValue, "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
        EscapeCase{"terminal_title_and_clear", "\x1b]0;owned\x07\x1b[2J", kValue, "\\x1b]0;owned\\x07\\x1b[2J"},
        EscapeCase{"named_breaks_and_tab", "a\nb\rc\td", kValue, "a\\nb\\rc\\td"},
        EscapeCase{"nul_and_delete", std::string("a\0b\x7F", 4), kValue, "a\\x00b\\x7f"},
        EscapeCase{"c1_control_csi",
            "x\xC2\x9B"
            "31m",
            kValue, "x\\u009b31m"},
        EscapeCase{"c1_neighbours_are_kept", "\xC2\xA0\xC2\x7F", kValue, "\xC2\xA0\\xc2\\x7f"},
        EscapeCase{"invalid_bytes", "bad\xFF\xFE.mp3", kValue, "bad\\xff\\xfe.mp3"},
        EscapeCase{"cut_sequence_and_overlong", "\xE2\x82 \xC0\xAF", kValue, "\\xe2\\x82 \\xc0\\xaf"},
        EscapeCase{"encoded_surrogate", "\xED\xA0\x80", kValue, "\\xed\\xa0\\x80"},
        EscapeCase{"backslash_in_a_path_is_doubled", "a\\xff", kValue, "a\\\\xff"},
        EscapeCase{"backslash_in_a_value_is_doubled", "AC\\DC", kValue, "AC\\\\DC"},
        EscapeCase{"a_written_escape_never_shows_as_a_real_one", "\\x1b[31m", kValue, "\\\\x1b[31m"},
        EscapeCase{"backslash_in_lyrics_is_doubled", "\\t\t", kLyrics, "\\\\t\t"},
        EscapeCase{"lyrics_keep_tabs_only", "\tla\x1b", kLyrics, "\tla\\x1b"}),
    caseName<EscapeCase>);

TEST(TerminalText, TwoTextsThatDifferNeverShowTheSame)
{
    EXPECT_NE(terminalText("song\xFF.mp3"), terminalText("song\xFE.mp3"));
    EXPECT_NE(terminalText("song\xFF.mp3"), terminalText("song\\xff.mp3"));
    EXPECT_NE(terminalText("song\xFF.mp3"), terminalText("song\xEF\xBF\xBD.mp3"));  // the U+FFFD that JSON shows
    EXPECT_NE(terminalText("AC\x1b"), terminalText("AC\\x1b"));
}

TEST(Utf8Check, TellsWellFormedTextFromBytes)
{
    EXPECT_TRUE(isUTF8(""));
    EXPECT_TRUE(isUTF8("Zo\xC3\xAB \xF0\x9F\x8E\xB5"));
    EXPECT_FALSE(isUTF8("Zo\xEB"));
    EXPECT_FALSE(isUTF8("\xF0\x9F\x8E"));      // cut at the end
    EXPECT_FALSE(isUTF8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Base64, EncodesEveryLengthWithItsPadding)
{
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("foob"), "Zm9vYg==");
    EXPECT_EQ(base64("\xFF\xFE\x00"), "//4=");  // a string literal stops at its NUL
    EXPECT_EQ(base64(std::string("\xFF\xFE\x00", 3)), "//4A");
}

}  // namespace
