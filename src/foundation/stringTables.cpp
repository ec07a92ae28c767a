// The "Localizable" string tables: parsed once from the tables compiled into the binary, then
// read by any thread.

#include "foundation/applicationIdentifier.h"
#include "foundation/stringEngine.h"
#include "foundation/stringTableResources.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct StringBundle {
    std::unordered_map<std::string, NMBStringRef> texts;
};

// Written by initStringBundle at start, read by every lookup. Bundles that were replaced stay
// alive so that no reader is left holding a freed one.
std::atomic<const StringBundle*> gCFBundleRef{nullptr};
std::mutex gBundleStorageMutex;
std::vector<std::unique_ptr<StringBundle>> gBundleStorage;

const char* findTable(std::string_view localization)
{
    for (size_t i = 0; i < kStringTableResourceCount; ++i)
        if (localization == kStringTableResources[i].localization) return kStringTableResources[i].text;
    return nullptr;
}

// Reads one quoted literal of .strings syntax at text[*i] (which is the opening quote).
bool readQuoted(std::string_view text, size_t* i, std::string* value)
{
    value->clear();
    for (size_t k = *i + 1; k < text.size(); ++k) {
        char c = text[k];
        if (c == '"') {
            *i = k + 1;
            return true;
        }
        if (c == '\\' && k + 1 < text.size()) {
            c = text[++k];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == 'r')
                c = '\r';
        }
        value->push_back(c);
    }
    return false;
}

size_t skipBlanksAndComments(std::string_view text, size_t i)
{
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            ++i;
        } else if (text.substr(i, 2) == "/*") {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (text.substr(i, 2) == "//") {
            const size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            break;
        }
    }
    return i;
}

// Adds the entries of a table in .strings syntax ("key" = "value";) that the bundle lacks.
void addTable(StringBundle* bundle, std::string_view text)
{
    std::string key;
    std::string value;
    size_t i = skipBlanksAndComments(text, 0);
    while (i < text.size() && text[i] == '"') {
        if (!readQuoted(text, &i, &key)) return;
        i = skipBlanksAndComments(text, i);
        if (i >= text.size() || text[i] != '=') return;
        i = skipBlanksAndComments(text, i + 1);
        if (i >= text.size() || text[i] != '"' || !readQuoted(text, &i, &value)) return;
        i = skipBlanksAndComments(text, i);
        if (i < text.size() && text[i] == ';') ++i;
        i = skipBlanksAndComments(text, i);
        if (bundle->texts.find(key) == bundle->texts.end()) bundle->texts.emplace(key, NMBStringFromLiteral(value));
    }
}

std::string localizationOf(const char* value)
{
    std::string name = value == nullptr ? "" : value;
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (name == "C" || name == "POSIX") return "en";
    return name;
}

}  // namespace

std::string stringBundleLocalizationFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* value : {lcAll, lcMessages, lang})
        if (value != nullptr && *value != '\0') return localizationOf(value);
    return "en";
}

void initStringBundleWithLocalization(const NMBStringRef& bundleIdentifier, std::string_view localization) noexcept
{
    try {
        auto bundle = std::make_unique<StringBundle>();
        const std::u16string_view identifier = bundleIdentifier.view();
        const bool ours = std::equal(identifier.begin(), identifier.end(), kTunewellApplicationIdentifier.begin(),
            kTunewellApplicationIdentifier.end());
        if (ours) {
            // The table of the full name (de_AT), then of the language alone (de), then English
            // for whatever is still missing.
            const std::string full(localization);
            const std::string language = full.substr(0, full.find('_'));
            for (const std::string& name : {full, language, std::string("en")})
                if (const char* text = findTable(name)) addTable(bundle.get(), text);
        }
        const std::lock_guard<std::mutex> lock(gBundleStorageMutex);
        gCFBundleRef.store(ours ? bundle.get() : nullptr, std::memory_order_release);
        gBundleStorage.push_back(std::move(bundle));
    } catch (const std::bad_alloc&) {
    }
}

void initStringBundle(const NMBStringRef& bundleIdentifier) noexcept
{
    try {
        const std::string localization = stringBundleLocalizationFromEnvironment(
            std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
        initStringBundleWithLocalization(bundleIdentifier, localization);
    } catch (const std::bad_alloc&) {
    }
}

NMBStringRef iuGetIndCFString(int16_t table, int16_t index) noexcept
{
    // "STR#table:index" with both numbers in signed decimal; written by hand, since this runs for
    // every size text and genre name.
    char key[32] = "STR#";
    // A 16-bit number takes at most six characters, so each half has room to spare.
    char* end = std::to_chars(key + 4, key + 16, static_cast<int>(table)).ptr;
    *end++ = ':';
    end = std::to_chars(end, key + sizeof key, static_cast<int>(index)).ptr;
    const auto length = static_cast<int>(end - key);
    if (const StringBundle* bundle = gCFBundleRef.load(std::memory_order_acquire)) {
        try {
            const auto found = bundle->texts.find(std::string(key, static_cast<size_t>(length)));
            if (found != bundle->texts.end()) return found->second;
        } catch (const std::bad_alloc&) {
            return {};
        }
    }
    return NMBStringFromCString(key, length);
}

NMBStringRef NMBStringGetFromTable(int16_t table, int16_t index) noexcept { return iuGetIndCFString(table, index); }
