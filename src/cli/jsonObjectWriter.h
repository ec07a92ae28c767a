#pragma once
// One JSON object written straight into a string, members in the order they are added: the
// output of a run is tens of thousands of small objects, and building a document tree for each
// costs more than reading the file it describes.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/stringEngine.h"

class JsonObjectWriter {
public:
    // A report's line runs to a KB and more: one buffer holds it from the start.
    JsonObjectWriter() { out_.reserve(kLineBytes); }

    // Text must be UTF-8, as the string layer's UTF-8 text always is.
    void string(std::string_view key, std::string_view text)
    {
        member(key);
        appendString(text);
    }
    // A null string gives "" here; stringOrNull gives null.
    void string(std::string_view key, const NMBStringRef& text)
    {
        member(key);
        out_.push_back('"');
        const size_t start = out_.size();
        NMBStringAppendUTF8Text(text, &out_);
        if (needsEscape(std::string_view(out_).substr(start))) {
            // Rare: take the text back out and write it escaped.
            const std::string raw = out_.substr(start);
            out_.resize(start - 1);
            appendString(raw);
        } else {
            out_.push_back('"');
        }
    }
    void stringOrNull(std::string_view key, const NMBStringRef& text)
    {
        if (text.isNull()) {
            null(key);
        } else {
            string(key, text);
        }
    }
    template <class Integer> void number(std::string_view key, Integer value)
    {
        member(key);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }
    template <class Integer> void numberOrNull(std::string_view key, const std::optional<Integer>& value)
    {
        if (value)
            number(key, *value);
        else
            null(key);
    }
    // The shortest digits that read back as the same double; integral values without a point,
    // as 120 for 120.0. JSON has no infinity nor NaN: they are null.
    void decimal(std::string_view key, double value)
    {
        member(key);
        appendDecimal(value);
    }
    void decimalOrNull(std::string_view key, const std::optional<double>& value)
    {
        if (value)
            decimal(key, *value);
        else
            null(key);
    }
    void boolean(std::string_view key, bool value)
    {
        member(key);
        out_.append(value ? "true" : "false");
    }
    void null(std::string_view key)
    {
        member(key);
        out_.append("null");
    }
    void object(std::string_view key, JsonObjectWriter&& inner)
    {
        member(key);
        out_.append(std::move(inner).finished());
    }
    // Nested objects and arrays written in place, with no writer of their own: each begin is
    // matched by its end, and an array's objects each begin with beginItem.
    void beginObject(std::string_view key)
    {
        member(key);
        out_.push_back('{');
    }
    void endObject() { out_.push_back('}'); }
    void beginArray(std::string_view key)
    {
        member(key);
        out_.push_back('[');
    }
    void endArray() { out_.push_back(']'); }
    void beginItem()
    {
        separate();
        out_.push_back('{');
    }
    std::string finished() &&
    {
        out_.push_back(out_.empty() ? '{' : '}');
        if (out_.size() == 1) out_.push_back('}');
        return std::move(out_);
    }

private:
    // A comma unless this opens the object or array that holds it.
    void separate()
    {
        if (out_.empty()) {
            out_.push_back('{');
        } else if (out_.back() != '{' && out_.back() != '[') {
            out_.push_back(',');
        }
    }
    // Keys are this program's own ASCII names and need no escaping. The comma, the key and its
    // colon go in with one append: a line has some sixty of them.
    void member(std::string_view key)
    {
        char piece[kShortKey + 4];
        if (key.size() > kShortKey) {
            separate();
            out_.push_back('"');
            out_.append(key);
            out_.append("\":");
            return;
        }
        size_t length = 0;
        if (out_.empty()) {
            piece[length++] = '{';
        } else if (out_.back() != '{' && out_.back() != '[') {
            piece[length++] = ',';
        }
        piece[length++] = '"';
        std::memcpy(piece + length, key.data(), key.size());
        length += key.size();
        piece[length++] = '"';
        piece[length++] = ':';
        out_.append(piece, length);
    }
    static constexpr size_t kShortKey = 40;
    static constexpr size_t kLineBytes = 2048;
    void appendDecimal(double value)
    {
        if (!std::isfinite(value)) {
            out_.append("null");
            return;
        }
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }
    // Besides what JSON requires, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in
    // UTF-8) are escaped too, so that a line shown on a terminal cannot drive it.
    static constexpr unsigned char kDelete = 0x7F;
    static constexpr unsigned char kC1Lead = 0xC2;
    static constexpr unsigned char kLastC1Trail = 0x9F;
    static size_t escapedLength(std::string_view text, size_t i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == '"' || byte == '\\' || byte == kDelete) return 1;
        if (byte == kC1Lead && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (trail >= 0x80 && trail <= kLastC1Trail) return 2;
        }
        return 0;
    }
    static bool needsEscape(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            if (escapedLength(text, i) != 0) return true;
        return false;
    }

    // RFC 8259: the quotation mark, the reverse solidus and the control characters are escaped;
    // runs of other bytes are copied whole.
    void appendString(std::string_view text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        out_.push_back('"');
        size_t run = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t length = escapedLength(text, i);
            if (length == 0) continue;
            out_.append(text.substr(run, i - run));
            // The code point: the byte itself, or the C1 control that the two bytes encode.
            const unsigned code =
                length == 1 ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(text[i + 1]);
            i += length - 1;
            run = i + 1;
            switch (code) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            default:
                out_.append("\\u00");
                out_.push_back(kHex[code >> 4]);
                out_.push_back(kHex[code & 0xF]);
            }
        }
        out_.append(text.substr(run));
        out_.push_back('"');
    }

    std::string out_;
};
