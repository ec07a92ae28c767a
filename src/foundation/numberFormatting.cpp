#include "foundation/numberFormatting.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

using icu::number::LocalizedNumberFormatter;

// Written once at start by nmbStringInitString; formatting with it is thread-safe. Replaced
// formatters stay alive so that no caller is left holding a freed one.
std::atomic<const LocalizedNumberFormatter*> gOneFractionDigitFormatter{nullptr};
std::mutex gFormatterStorageMutex;
std::vector<std::unique_ptr<LocalizedNumberFormatter>> gFormatterStorage;

const LocalizedNumberFormatter* makeFormatter(const char* icuLocaleName) noexcept
{
    try {
        // ICU's default rounding is half-to-even, which the size texts rely on. Aligned grouping
        // separates thousands in every locale: Spanish and Polish leave four digits unbroken.
        auto formatter = std::make_unique<LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(icu::Locale(icuLocaleName))
                .precision(icu::number::Precision::fixedFraction(1))
                .grouping(UNUM_GROUPING_ON_ALIGNED));
        const std::lock_guard<std::mutex> lock(gFormatterStorageMutex);
        gFormatterStorage.push_back(std::move(formatter));
        return gFormatterStorage.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const LocalizedNumberFormatter* oneFractionDigitFormatter() noexcept
{
    if (const auto* formatter = gOneFractionDigitFormatter.load(std::memory_order_acquire)) return formatter;
    // Nobody prepared it: build it from the environment, once.
    static const LocalizedNumberFormatter* fallback = [] {
        const std::string name =
            numberLocaleFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG"));
        return makeFormatter(name.c_str());
    }();
    return fallback;
}

NMBStringRef fromAscii(const char* text, int length)
{
    if (length < 0) return {};
    return NMBStringFromCString(text, length);
}

NMBStringRef concatenate(const NMBStringRef& a, const NMBStringRef& b) noexcept
{
    try {
        std::u16string units(a.view());
        units.append(b.view());
        return NMBStringRef::fromUnits(std::move(units));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

std::string numberLocaleFromEnvironment(const char* lcAll, const char* lcNumeric, const char* lang)
{
    for (const char* value : {lcAll, lcNumeric, lang}) {
        if (value == nullptr || *value == '\0') continue;
        std::string name = value;
        const size_t cut = name.find_first_of(".@");
        if (cut != std::string::npos) name.resize(cut);
        if (name == "C" || name == "POSIX" || name.empty()) return "en_US";
        return name;
    }
    return "en_US";
}

void nmbStringInitString() noexcept
{
    try {
        const std::string name =
            numberLocaleFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG"));
        nmbStringInitStringForLocale(name.c_str());
    } catch (const std::bad_alloc&) {
    }
}

void nmbStringInitStringForLocale(const char* icuLocaleName) noexcept
{
    if (const auto* formatter = makeFormatter(icuLocaleName))
        gOneFractionDigitFormatter.store(formatter, std::memory_order_release);
}

NMBStringRef NMBMakeFloatingFractionString(double value) noexcept
{
    const LocalizedNumberFormatter* formatter = oneFractionDigitFormatter();
    if (formatter == nullptr) return {};
    try {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = formatter->formatDouble(value, status).toString(status);
        if (U_FAILURE(status)) return {};
        return NMBStringRef::fromUnits(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

NMBStringRef NMBMakeDecimalString(double value, int maxFractionDigits) noexcept
{
    const LocalizedNumberFormatter* formatter = oneFractionDigitFormatter();
    if (formatter == nullptr) return {};
    try {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = formatter->precision(icu::number::Precision::maxFraction(maxFractionDigits))
                                            .formatDouble(value, status)
                                            .toString(status);
        if (U_FAILURE(status)) return {};
        return NMBStringRef::fromUnits(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

NMBStringRef NMBStringMakeSizeString(uint64_t bytes) noexcept
{
    struct Unit {
        uint64_t largestKibibytes;
        double scale;
        int16_t entry;
    };
    static constexpr Unit kUnits[] = {
        {1024ull, 0x1p-10, 46},
        {1048576ull, 0x1p-20, 3},
        {1073741824ull, 0x1p-30, 31},
        {UINT64_MAX, 0x1p-40, 123},
    };
    // A unit gives way only when the size passes 1024 whole units of it.
    const uint64_t kibibytes = bytes / 1024;
    const Unit* unit = kUnits;
    while (kibibytes > unit->largestKibibytes) ++unit;
    const NMBStringRef unitText = iuGetIndCFString(1001, unit->entry);
    const NMBStringRef number = NMBMakeFloatingFractionString(static_cast<double>(bytes) * unit->scale);
    return concatenate(number, unitText);
}

namespace {

// At least two decimal digits.
char* appendPadded(char* out, uint32_t value)
{
    if (value <= 9) *out++ = '0';
    return std::to_chars(out, out + 10, value).ptr;
}

}  // namespace

NMBStringRef NMBStringMakePaddedNumberString(uint32_t value) noexcept
{
    char text[16];
    return fromAscii(text, static_cast<int>(appendPadded(text, value) - text));
}

NMBStringRef NMBStringMakeDurationString(uint32_t seconds) noexcept
{
    char text[32];
    char* end = text;
    if (seconds <= 3600) {
        end = std::to_chars(end, text + sizeof text, seconds / 60).ptr;
    } else {
        end = std::to_chars(end, text + sizeof text, seconds / 3600).ptr;
        *end++ = ':';
        end = appendPadded(end, seconds % 3600 / 60);
    }
    *end++ = ':';
    end = appendPadded(end, seconds % 60);
    return fromAscii(text, static_cast<int>(end - text));
}
