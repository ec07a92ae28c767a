#pragma once
// The in-house string layer: immutable shared UTF-16 strings, decoding of the byte encodings
// that tags use, searches, UTF-8 export and the localized string tables.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

// A counted reference to an immutable string of UTF-16 code units. The null reference ("no
// string") and the zero-length string are different values. Copies share the units; the last
// reference to go frees them.
class NMBStringRef {
public:
    NMBStringRef() noexcept = default;
    NMBStringRef(std::nullptr_t) noexcept { }  // NOLINT: null converts implicitly, as in C

    // Takes the units; the null reference when memory runs out.
    static NMBStringRef fromUnits(std::u16string&& units) noexcept;
    static NMBStringRef fromUnits(std::u16string_view units) noexcept;
    // Room for capacity units, filled by fill(units) which answers how many it wrote, or
    // SIZE_MAX to give the null reference; null also when memory runs out.
    template <class Fill> static NMBStringRef build(size_t capacity, Fill fill) noexcept;

    bool isNull() const noexcept { return units_ == nullptr; }
    explicit operator bool() const noexcept { return units_ != nullptr; }
    std::u16string_view view() const noexcept { return std::u16string_view(units_.get(), length_); }
    void reset() noexcept
    {
        units_.reset();
        length_ = 0;
    }

    // Equal when both are null, or both hold the same units.
    friend bool operator==(const NMBStringRef& a, const NMBStringRef& b) noexcept
    {
        return a.isNull() == b.isNull() && a.view() == b.view();
    }

private:
    // The count and the units share one allocation.
    std::shared_ptr<const char16_t[]> units_;
    size_t length_ = 0;
};

template <class Fill> NMBStringRef NMBStringRef::build(size_t capacity, Fill fill) noexcept
{
    NMBStringRef string;
    try {
        // One unit more than asked, so that even the empty string owns a block and is not null.
        std::shared_ptr<char16_t[]> block = std::make_shared_for_overwrite<char16_t[]>(capacity + 1);
        const size_t length = fill(block.get());
        if (length == SIZE_MAX) return string;
        string.units_ = std::move(block);
        string.length_ = length;
    } catch (const std::bad_alloc&) {
    }
    return string;
}

// Lifetime. References are counted automatically: releasing drops the variable's reference.
NMBStringRef NMBStringGetEmpty() noexcept;
bool NMBStringIsValid(const NMBStringRef& string) noexcept;
int32_t NMBStringRelease(NMBStringRef* string) noexcept;
// The variable no longer refers to the string; other holders keep it alive.
void NMBStringInvalidate(NMBStringRef* string) noexcept;

// Creation. Each returns a new string, or null for a negative count, missing bytes or no memory.
// 8-bit text is ISO-8859-1: every byte is one character, a zero byte included.
NMBStringRef NMBStringFromCString(const char* bytes, int32_t count) noexcept;
// UTF-8; bytes that are not well-formed UTF-8 are decoded as ISO-8859-1 instead.
NMBStringRef NMBStringFromUTF8(const char* bytes, int32_t count) noexcept;
// The units NMBStringFromUTF8 gives, into room for count units (never more are needed), for
// callers that build one text from many pieces; answers how many were written.
size_t NMBDecodeUTF8OrLatin1(const char* bytes, size_t count, char16_t* out) noexcept;
// Units in host order, copied as they are (a byte-order mark stays).
NMBStringRef NMBStringFromUTF16(const char16_t* units, int32_t count) noexcept;
// Null when the range does not lie within the string.
NMBStringRef NMBStringCreateWithSubstring(const NMBStringRef& string, int32_t location, int32_t length) noexcept;
// Convenience for literals in code and tests: UTF-8 text, which must be well-formed.
NMBStringRef NMBStringFromLiteral(std::string_view utf8) noexcept;

// Queries. Lengths and positions count UTF-16 units from 0.
int32_t NMBStringGetLength(const NMBStringRef& string) noexcept;
// 0 for null or an index outside the string.
uint16_t NMBStringGetUniChar(const NMBStringRef& string, int32_t index) noexcept;
// Leading white space, an optional sign, decimal digits; saturates at the 32-bit limits.
int32_t NMBStringGetIntValue(const NMBStringRef& string) noexcept;

// Searches compare canonically equivalent sequences as equal; a case flag of 0 also ignores case.
int32_t NMBStringPosition(
    const NMBStringRef& string, const NMBStringRef& find, uint32_t start, uint8_t caseFlag) noexcept;
bool NMBStringContains(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept;
bool NMBStringBeginsWith(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept;
bool NMBStringEndsWith(const NMBStringRef& string, const NMBStringRef& find, uint8_t caseFlag) noexcept;
bool NMBStringBeginsWithCString(const NMBStringRef& string, const char* find, uint8_t caseFlag) noexcept;
bool NMBStringEndsWithCString(const NMBStringRef& string, const char* find, uint8_t caseFlag) noexcept;

// UTF-8 export. A string with an unpaired surrogate does not convert: size 0, nothing copied.
uint32_t NMBStringGetUTF8Size(const NMBStringRef& string) noexcept;
// The destination must hold NMBStringGetUTF8Size bytes; no terminator is written.
void NMBStringCopyToUTF8(const NMBStringRef& string, uint8_t* destination, uint32_t* count) noexcept;
// The UTF-8 text for output; an unpaired surrogate becomes U+FFFD. Empty for null.
std::string NMBStringCopyUTF8Text(const NMBStringRef& string);
// The same, appended to text.
void NMBStringAppendUTF8Text(const NMBStringRef& string, std::string* text);

// Length of the well-formed UTF-8 sequence at bytes[i] (i < count), or 0 when there is none;
// the code point goes to *codePoint.
size_t utf8SequenceAt(const unsigned char* bytes, size_t count, size_t i, char32_t* codePoint) noexcept;

// File system paths are bytes. Bytes that are not UTF-8 map to the unpaired surrogates
// U+DC80..U+DCFF and back, so that every name found on disk can be opened again.
NMBStringRef NMBStringFromFileSystemPath(std::string_view bytes) noexcept;
// False when the string is null or holds an unpaired surrogate that stands for no byte.
bool NMBStringGetFileSystemPath(const NMBStringRef& string, std::string* path) noexcept;

// String tables: table "Localizable", keys "STR#table:index". A key that no table holds answers
// the key text. The localization comes from LC_ALL, LC_MESSAGES or LANG.
void initStringBundle(const NMBStringRef& bundleIdentifier) noexcept;
// As initStringBundle, with the localization given ("de_DE", "de", "en"); for tests and tools.
void initStringBundleWithLocalization(const NMBStringRef& bundleIdentifier, std::string_view localization) noexcept;
// The localization that initStringBundle would choose for these environment values.
std::string stringBundleLocalizationFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);
NMBStringRef iuGetIndCFString(int16_t table, int16_t index) noexcept;
NMBStringRef NMBStringGetFromTable(int16_t table, int16_t index) noexcept;
