#pragma once
// Percent-escaping of tag texts for URLs.

#include "foundation/stringEngine.h"

#include <string_view>

// Every character that a URI may not hold (space, controls, non-ASCII, " # % < > [ \ ] ^ ` { | })
// and every ASCII character of alsoEscape becomes its UTF-8 bytes as %XX, upper-case hex; an
// unpaired surrogate is written as U+FFFD. A null string gives "".
NMBStringRef percentEscapedString(const NMBStringRef& string, std::string_view alsoEscape) noexcept;
