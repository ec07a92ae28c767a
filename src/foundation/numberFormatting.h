#pragma once
// The short texts of numbers that the window shows: sizes, one-fraction-digit numbers,
// playing times and two-digit numbers.

#include "foundation/stringEngine.h"

#include <cstdint>
#include <string>

// Builds the shared one-fraction-digit formatter for the locale of LC_ALL, LC_NUMERIC or LANG.
void nmbStringInitString() noexcept;
// The same for a named ICU locale ("de_DE", "en_US"); no system locale needs to be installed.
void nmbStringInitStringForLocale(const char* icuLocaleName) noexcept;
// The ICU locale name that nmbStringInitString would use for these environment values.
std::string numberLocaleFromEnvironment(const char* lcAll, const char* lcNumeric, const char* lang);

// Powers of 1024, one fraction digit, the unit text of table 1001 right behind the number.
NMBStringRef NMBStringMakeSizeString(uint64_t bytes) noexcept;
NMBStringRef NMBMakeFloatingFractionString(double value) noexcept;
// Up to maxFractionDigits digits, none of them trailing zeros: 2.8224, 5.6448, 3.
NMBStringRef NMBMakeDecimalString(double value, int maxFractionDigits) noexcept;
// m:ss up to 3600 seconds, h:mm:ss beyond.
NMBStringRef NMBStringMakeDurationString(uint32_t seconds) noexcept;
NMBStringRef NMBStringMakePaddedNumberString(uint32_t value) noexcept;
