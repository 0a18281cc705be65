/*
 * Reads a JSON file and collects the alpha_2 string of each entry under its "639-2" key into a
 * sorted set without duplicates; entries without alpha_2 are skipped.
 */
#include "cli/language_codes.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace cli {

std::set<std::string> loadLanguageCodes(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the ISO 639 list " + path);
    std::set<std::string> codes;
    try {
        const nlohmann::json list = nlohmann::json::parse(in);
        for (const auto& language : list.at("639-2")) {
            if (language.contains("alpha_2"))
                codes.insert(language.at("alpha_2").get<std::string>());
        }
    } catch (const nlohmann::json::exception& e) {
        // A missing key or a non-string value becomes the same error type as an unreadable file,
        // naming the path.
        throw std::runtime_error("cannot read the ISO 639 list " + path + ": " + e.what());
    }
    return codes;
}

}  // namespace cli
