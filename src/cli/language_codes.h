#pragma once

#include <set>
#include <string>

namespace cli {

// The two-letter ISO 639-1 codes, from Debian's iso-codes data (the alpha_2 entries of its
// ISO 639-2 list). Throws std::runtime_error when the list cannot be read.
std::set<std::string> loadLanguageCodes(const std::string& path = TROVIK_ISO_639_JSON);

}  // namespace cli
