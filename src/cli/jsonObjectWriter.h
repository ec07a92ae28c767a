#pragma once
// One JSON object written straight into a string, members in the order they are added: the
// output of a run is tens of thousands of small objects, and building a document tree for each
// costs more than reading the file it describes.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/stringEngine.h"

class JsonObjectWriter {
public:
    JsonObjectWriter() { out_.reserve(256); }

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
    std::string finished() &&
    {
        out_.push_back(out_.empty() ? '{' : '}');
        if (out_.size() == 1) out_.push_back('}');
        return std::move(out_);
    }

private:
    // Keys are this program's own ASCII names and need no escaping.
    void member(std::string_view key)
    {
        out_.push_back(out_.empty() ? '{' : ',');
        out_.push_back('"');
        out_.append(key);
        out_.append("\":");
    }
    static bool escaped(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }
    static bool needsEscape(std::string_view text)
    {
        for (const char c : text)
            if (escaped(static_cast<unsigned char>(c))) return true;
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
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!escaped(byte)) continue;
            out_.append(text.substr(run, i - run));
            run = i + 1;
            switch (byte) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            default:
                out_.append("\\u00");
                out_.push_back(kHex[byte >> 4]);
                out_.push_back(kHex[byte & 0xF]);
            }
        }
        out_.append(text.substr(run));
        out_.push_back('"');
    }

    std::string out_;
};
