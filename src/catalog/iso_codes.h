#pragma once

// Reads the language catalogue from Debian's iso-codes files. The build does so once, to make
// the table the programs carry (language_table_generator); nothing reads them at run time.

#include <string>
#include <vector>

#include "catalog/languages.h"

namespace catalog {

// The files the catalogue is read from: Debian's iso-codes list of ISO 639-2 languages (JSON)
// and the Russian translations of its names (the gettext catalogue of domain iso_639-2).
struct LanguageSources {
    std::string isoList;
    std::string russianNames;
};

// The installed iso-codes files the build was configured with.
LanguageSources defaultLanguageSources();

// The whole catalogue: the leading items; every other language with an ISO 639-1 code, named
// in Russian (the first of its names, first letter in upper case) and sorted by that name; then
// the old codes the DVD format still uses, iw, in and ji ("Иврит (iw)"). Throws
// std::runtime_error naming the file that cannot be read or is malformed.
std::vector<LanguageEntry> loadLanguageItems(const LanguageSources& sources);

}  // namespace catalog
