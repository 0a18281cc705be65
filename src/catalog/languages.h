#pragma once

#include <span>
#include <string>
#include <vector>

namespace catalog {

// One item of a language list: the stream's code (two lower-case letters, empty for
// "Не задан") and the text the list shows for it.
struct LanguageEntry {
    std::string code;
    std::string text;
    bool operator==(const LanguageEntry&) const = default;
};

// The items every list starts with: "Не задан", "Русский" (ru), "Английский" (en).
std::span<const LanguageEntry> leadingLanguageItems();

// The whole catalogue, as the installed iso-codes files named the languages when the program
// was built (catalog/iso_codes.h): the leading items, every other language with an ISO 639-1
// code in Russian alphabetical order, then the old codes iw, in and ji. Made on first use.
const std::vector<LanguageEntry>& languageItems();

// The index in languageItems() of the item for `code`, or -1 when no item has it.
int languageItemIndex(const std::string& code);
// The item's text; "код xx" for a code no item has; "Не задан" for "".
std::string languageText(const std::string& code);
// True for the code of an item other than "Не задан".
bool isLanguageCode(const std::string& code);

// A stream's code bytes as the disc stores them.
// True for two ASCII letters, of either case.
bool isLetterPair(const std::string& bytes);
// The bytes in lower-case hexadecimal: "ffff".
std::string codeBytesHex(const std::string& bytes);
// The bytes as the lists and the report show them: the letters themselves ("de", "RU"), or
// "код ff ff" for bytes that are no letters.
std::string storedCodeText(const std::string& bytes);

}  // namespace catalog
