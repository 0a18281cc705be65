// Writes the language catalogue read from the iso-codes files as the rows of a C++ table:
//   language_table_generator ISO_639_2.json RUSSIAN.mo OUTPUT
// so that the programs name languages without reading or parsing those files at each start.
// A file that cannot be read fails the build, naming it.

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "catalog/iso_codes.h"

namespace {

std::string literal(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: language_table_generator ISO_639_2.json RUSSIAN.mo OUTPUT\n";
        return 2;
    }
    try {
        const auto items = catalog::loadLanguageItems({argv[1], argv[2]});
        const std::string output = argv[3];
        std::ofstream out(output + ".new", std::ios::binary);
        out << "// Made by language_table_generator from " << argv[1] << " and " << argv[2]
            << ".\n";
        for (const catalog::LanguageEntry& item : items) {
            out << "{" << literal(item.code) << ", " << literal(item.text) << "},\n";
        }
        out.close();
        if (!out) throw std::runtime_error("cannot write " + output);
        // Whole or not at all, so that a cut-off run leaves no half table for the next build.
        std::filesystem::rename(output + ".new", output);
    } catch (const std::exception& e) {
        std::cerr << "language_table_generator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
