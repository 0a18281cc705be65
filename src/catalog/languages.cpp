/*
 * Serves the language catalogue compiled into the program: the leading items, the whole table as
 * LanguageEntry values, and lookups from a stream's code to a catalogue index and display text. An
 * index counts the leading items as the table's first entries, and the lookup compares those
 * before scanning the rest. Other helpers render raw stored code bytes, letters as they are and
 * anything else in hexadecimal.
 */
#include "catalog/languages.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "catalog/leading_languages.h"

namespace catalog {

namespace {

struct CatalogueItem {
    // Two letters plus the terminating zero; the lookups compare only the first two chars.
    char code[3];
    const char* text;
};

// Generated at build time from the installed iso-codes files (language_table_generator): a
// run costs no file read nor parse, and the names are those the installed files give.
constexpr CatalogueItem kCatalogue[] = {
#include "catalog/language_table.inc"
};
constexpr int kLeadingCount = static_cast<int>(std::size(kLeadingLanguages));
static_assert(std::size(kCatalogue) > std::size(kLeadingLanguages));

const std::array<LanguageEntry, 3> kLeadingItems = {
    LanguageEntry{kLeadingLanguages[0].code, kLeadingLanguages[0].text},
    {kLeadingLanguages[1].code, kLeadingLanguages[1].text},
    {kLeadingLanguages[2].code, kLeadingLanguages[2].text}};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::span<const LanguageEntry> leadingLanguageItems() { return kLeadingItems; }

const std::vector<LanguageEntry>& languageItems() {
    // The function-local static is built on the first call only, and the returned reference stays
    // valid for the rest of the run.
    static const std::vector<LanguageEntry> items = [] {
        std::vector<LanguageEntry> all;
        all.reserve(std::size(kCatalogue));
        for (const CatalogueItem& item : kCatalogue) all.push_back({item.code, item.text});
        return all;
    }();
    return items;
}

int languageItemIndex(const std::string& code) {
    for (int i = 0; i < kLeadingCount; ++i) {
        // An empty code matches the first leading item and gives 0, which isLanguageCode excludes
        // by testing for emptiness.
        if (code == kLeadingLanguages[i].code) return i;
    }
    // Only two lower-case letters can be a code.
    if (code.size() != 2 || code[0] < 'a' || code[0] > 'z' || code[1] < 'a' || code[1] > 'z') {
        return -1;
    }
    // The scan starts after the leading items, whose codes the loop above already compared.
    for (int i = kLeadingCount; i < static_cast<int>(std::size(kCatalogue)); ++i) {
        if (kCatalogue[i].code[0] == code[0] && kCatalogue[i].code[1] == code[1]) return i;
    }
    return -1;
}

std::string languageText(const std::string& code) {
    const int index = languageItemIndex(code);
    if (index < 0) return "код " + code;
    return kCatalogue[index].text;
}

bool isLanguageCode(const std::string& code) {
    return !code.empty() && languageItemIndex(code) >= 0;
}

bool isLetterPair(const std::string& bytes) {
    return bytes.size() == 2 && isLetter(bytes[0]) && isLetter(bytes[1]);
}

std::string codeBytesHex(const std::string& bytes) {
    std::string hex;
    for (const char c : bytes) {
        char digits[3];
        // The cast keeps a byte such as 0xff from printing as a negative value's digits; the
        // buffer holds the two digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

std::string storedCodeText(const std::string& bytes) {
    if (bytes.empty() || isLetterPair(bytes)) return bytes;
    std::string text = "код";
    // Each byte is converted on its own, so the bytes 0xff 0xff give "код ff ff".
    for (std::size_t i = 0; i < bytes.size(); ++i) text += " " + codeBytesHex(bytes.substr(i, 1));
    return text;
}

}  // namespace catalog
