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

// The files the catalogue is read from: Debian's iso-codes list of ISO 639-2 languages (JSON)
// and the Russian translations of its names (the gettext catalogue of domain iso_639-2).
struct LanguageSources {
    std::string isoList;
    std::string russianNames;
};

// The installed iso-codes files.
LanguageSources defaultLanguageSources();

// The items every list starts with, known without reading a file: "Не задан", "Русский" (ru),
// "Английский" (en).
std::span<const LanguageEntry> leadingLanguageItems();

// The whole catalogue: the leading items; every other language with an ISO 639-1 code, named
// in Russian (the first of its names, first letter in upper case) and sorted by that name; then
// the old codes the DVD format still uses, iw, in and ji ("Иврит (iw)"). Throws
// std::runtime_error naming the file that cannot be read.
std::vector<LanguageEntry> loadLanguageItems(const LanguageSources& sources);

// The catalogue of the installed files, read on first use and kept.
const std::vector<LanguageEntry>& languageItems();

// The lookups below answer for the leading items without reading the catalogue.

// The index in languageItems() of the item for `code`, or -1 when no item has it.
int languageItemIndex(const std::string& code);
// The item's text; "код xx" for a code no item has; "Не задан" for "".
std::string languageText(const std::string& code);
// True for the code of an item other than "Не задан".
bool isLanguageCode(const std::string& code);

}  // namespace catalog
