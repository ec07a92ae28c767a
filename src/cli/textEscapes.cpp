#include "cli/textEscapes.h"

#include "foundation/stringEngine.h"

#include <cstdio>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

void appendHexEscape(std::string* out, std::string_view prefix, unsigned value, int digits)
{
    out->append(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out->push_back(kHexDigits[(value >> shift) & 0xFu]);
}

}  // namespace

void appendTerminalText(std::string_view text, TerminalEscapes escapes, std::string* out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t run = 0;  // the start of bytes still to copy as they are
    size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const size_t length = utf8SequenceAt(bytes, text.size(), i, &codePoint);
        const bool control = length != 0 &&
            (codePoint < 0x20 || codePoint == kDelete || (codePoint >= kFirstC1 && codePoint <= kLastC1));
        const bool keep = length != 0 && !control && codePoint != '\\';
        if (keep || (control && codePoint == '\t' && escapes.keepTabs)) {
            i += length;
            continue;
        }
        out->append(text.substr(run, i - run));
        if (length == 0) {
            appendHexEscape(out, "\\x", bytes[i], 2);
            i += 1;
        } else {
            switch (codePoint) {
            case '\n': out->append("\\n"); break;
            case '\r': out->append("\\r"); break;
            case '\t': out->append("\\t"); break;
            case '\\': out->append("\\\\"); break;
            default:
                if (codePoint < kFirstC1)
                    appendHexEscape(out, "\\x", static_cast<unsigned>(codePoint), 2);
                else
                    appendHexEscape(out, "\\u", static_cast<unsigned>(codePoint), 4);
            }
            i += length;
        }
        run = i;
    }
    out->append(text.substr(run));
}

std::string terminalText(std::string_view bytes)
{
    std::string text;
    appendTerminalText(bytes, TerminalEscapes{}, &text);
    return text;
}

void sayProblem(std::string_view message, std::string_view hint)
{
    std::string line = "tunewell-info: ";
    appendTerminalText(message, TerminalEscapes{}, &line);
    line.push_back('\n');
    if (!hint.empty()) line.append(hint).push_back('\n');
    std::fputs(line.c_str(), stderr);
}

bool isUTF8(std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const size_t length = utf8SequenceAt(bytes, text.size(), i, &codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string base64(std::string_view text)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    const auto byte = [&](size_t i) {
        return i < text.size() ? static_cast<uint32_t>(static_cast<unsigned char>(text[i])) : 0u;
    };
    for (size_t i = 0; i < text.size(); i += 3) {
        const uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        const size_t present = std::min<size_t>(3, text.size() - i);
        for (size_t k = 0; k < 4; ++k) out.push_back(k <= present ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=');
    }
    return out;
}
