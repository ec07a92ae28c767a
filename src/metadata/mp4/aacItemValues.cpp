#include "metadata/mp4/aacItemValues.h"

#include <memory>
#include <new>
#include <string>

namespace {

// A tag text is a line or a page; a value beyond this is shown by its size.
constexpr uint32_t kMaxShownTextBytes = 1 << 20;

NMBStringRef asciiText(const std::string& text)
{
    return NMBStringFromUTF8(text.data(), static_cast<int32_t>(text.size()));
}

NMBStringRef sizeText(uint32_t length) { return asciiText("<" + std::to_string(length) + " bytes>"); }

}  // namespace

NMBStringRef aacChildText(readCache* cache, const ItemChild& child, uint32_t maxBytes) noexcept
{
    if (child.valueType != aacValueUtf8 && child.valueType != aacValueUtf16 && child.valueType != aacValueImplicit)
        return {};
    if (child.length > maxBytes || child.length > rcFileSize(cache) || child.body > rcFileSize(cache) - child.length)
        return {};
    if (child.length == 0) return NMBStringGetEmpty();
    const Handle bytes = rcReadBlockFromCache(cache, child.body, child.length);
    if (!bytes) return {};
    if (child.valueType != aacValueUtf16)
        return NMBStringFromUTF8(reinterpret_cast<const char*>(bytes->data()), static_cast<int32_t>(bytes->size()));
    const size_t units = bytes->size() / 2;
    std::unique_ptr<char16_t[]> text(new (std::nothrow) char16_t[units + 1]);
    if (text == nullptr) return {};
    for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(bigEndian16(bytes->data() + 2 * i));
    return NMBStringFromUTF16(text.get(), static_cast<int32_t>(units));
}

std::optional<int64_t> aacChildInteger(readCache* cache, const ItemChild& child) noexcept
{
    constexpr uint32_t kLongest = 8;
    if (child.valueType != aacValueSigned && child.valueType != aacValueUnsigned && child.valueType != aacValueImplicit)
        return std::nullopt;
    if (child.length == 0 || child.length > kLongest) return std::nullopt;
    uint8_t bytes[kLongest];
    if (rcReadFromCache(cache, child.body, child.length, bytes) != noErr) return std::nullopt;
    uint64_t value = 0;
    for (uint32_t i = 0; i < child.length; ++i) value = value << 8 | bytes[i];
    if (child.valueType == aacValueSigned && child.length < kLongest && (bytes[0] & 0x80) != 0)
        value |= ~uint64_t{0} << (8 * child.length);  // the sign, carried up
    return static_cast<int64_t>(value);
}

NMBStringRef aacChildAsStored(readCache* cache, uint32_t itemType, const ItemChild& child) noexcept
{
    constexpr uint32_t kPairLength = 6;  // two bytes no writer fills, the number, the count
    constexpr uint32_t kPairWithPadLength = 8;
    try {
        const bool pair = itemType == fourCharCode("trkn") || itemType == fourCharCode("disk");
        if (pair && child.valueType == aacValueImplicit &&
            (child.length == kPairLength || child.length == kPairWithPadLength)) {
            uint8_t bytes[kPairLength];
            if (rcReadFromCache(cache, child.body, kPairLength, bytes) != noErr) return {};
            const uint16_t count = bigEndian16(bytes + 4);
            std::string text = std::to_string(bigEndian16(bytes + 2));
            if (count != 0) text += "/" + std::to_string(count);
            return asciiText(text);
        }
        if (child.valueType == aacValueUtf8 || child.valueType == aacValueUtf16) {
            const NMBStringRef text = aacChildText(cache, child, kMaxShownTextBytes);
            return text.isNull() ? sizeText(child.length) : text;
        }
        if (child.valueType == aacValueSigned || child.valueType == aacValueUnsigned ||
            itemType == fourCharCode("gnre")) {
            const std::optional<int64_t> number = aacChildInteger(cache, child);
            if (number) {
                return asciiText(child.valueType == aacValueSigned ? std::to_string(*number)
                                                                   : std::to_string(static_cast<uint64_t>(*number)));
            }
        }
        return sizeText(child.length);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
