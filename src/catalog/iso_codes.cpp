/*
 * Builds the language catalogue from an ISO 639 JSON list and a gettext catalogue of Russian
 * names. readIsoList keeps the languages that have a two-letter code, and readMoFile maps English
 * names to their translations. Each name is cut to its first alternative, given an upper-case
 * first letter and sorted by a Russian key. The leading languages come first, then the sorted
 * ones, then the old codes named after their present ones. A small UTF-8 decoder and encoder and a
 * Latin and Cyrillic case mapping serve the capitalising and the sorting.
 */
#include "catalog/iso_codes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "catalog/leading_languages.h"

namespace catalog {

namespace {

// Codes the DVD format kept from before ISO 639-1 renamed them, and their present codes.
struct OldCode {
    const char* old;
    const char* present;
};
// An old code is added only when its present code is in the catalogue.
constexpr std::array<OldCode, 3> kOldCodes = {OldCode{"iw", "he"}, OldCode{"in", "id"},
                                              OldCode{"ji", "yi"}};

std::string readWholeFile(const std::string& path, const std::string& what) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // Fails when the file cannot be opened or nothing can be read from it. `what` names the file's
    // role in the message.
    if (!in || !(content << in.rdbuf())) throw std::runtime_error("cannot read " + what + path);
    return content.str();
}

// --- GNU gettext .mo catalogue: a header, then two tables of (length, offset) pairs pointing
// at the original and the translated strings.

using Translations = std::unordered_map<std::string, std::string>;

Translations readMoFile(const std::string& path) {
    const std::string what = "the Russian language names ";
    const std::string bytes = readWholeFile(path, what);
    const auto fail = [&](const std::string& reason) {
        return std::runtime_error("cannot read " + what + path + ": " + reason);
    };
    // The header needs 20 bytes: the magic number, then the count at 8 and the two table offsets
    // at 12 and 16.
    if (bytes.size() < 20) throw fail("not a gettext catalogue");
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // The magic number tells the byte order the catalogue was written in.
    const auto readWord = [&](std::size_t i, bool bigEndian) {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k)
            value |= std::uint32_t{byteAt(i + k)} << 8 * (bigEndian ? 3 - k : k);
        return value;
    };
    constexpr std::uint32_t kMagic = 0x950412de;
    if (readWord(0, false) != kMagic && readWord(0, true) != kMagic) {
        throw fail("not a gettext catalogue");
    }
    // Big-endian is chosen only when the little-endian reading does not match.
    const bool bigEndian = readWord(0, false) != kMagic;
    const auto word = [&](std::uint64_t i) -> std::uint64_t {
        // Every word is checked against the file's size. i is 64-bit, so i + 4 cannot wrap.
        if (i + 4 > bytes.size()) throw fail("truncated");
        return readWord(i, bigEndian);
    };
    // Entry n of a table sits at table + 8n: its length, then its offset.
    const auto text = [&](std::uint64_t table, std::uint64_t n) {
        const std::uint64_t length = word(table + 8 * n);
        const std::uint64_t offset = word(table + 8 * n + 4);
        // Both values come from 32-bit words, so their 64-bit sum cannot overflow.
        if (offset + length > bytes.size()) throw fail("truncated");
        return std::string_view(bytes).substr(offset, length);
    };
    const std::uint64_t count = word(8);
    const std::uint64_t originals = word(12);
    const std::uint64_t translated = word(16);
    Translations names;
    for (std::uint64_t n = 0; n < count; ++n) {
        // A plural entry holds its forms separated by NUL; the first is the singular.
        const std::string_view original = text(originals, n);
        const std::string_view translation = text(translated, n);
        // For a duplicate original, emplace keeps the first translation.
        names.emplace(original.substr(0, original.find('\0')),
                      translation.substr(0, translation.find('\0')));
    }
    return names;
}

// --- UTF-8, as far as the names need it.

// The bytes of the character that starts with `lead`.
std::size_t sequenceLength(char lead) {
    const auto byte = static_cast<std::uint8_t>(lead);
    // The count comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four.
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text[i]);
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // The mask keeps the lead's payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For "я", D1 8F gives 0x11 << 6 | 0x0F = 0x44F.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // A sequence cut off at the end stops early. i then passes the size and the loop ends.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = c << 6 | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

// The inverse of decodeUtf8 for one character: 0x44F becomes D1 8F.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Latin and Cyrillic case mapping.
char32_t upper(char32_t c) {
    // Latin a–z and Cyrillic а–я sit 0x20 above their capitals. ѐ–џ (U+0450–U+045F) sit 0x50 above
    // Ѐ–Џ, so ё U+0451 becomes Ё U+0401.
    if ((c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я')) return c - 0x20;
    if (c >= U'ѐ' && c <= U'џ') return c - 0x50;
    return c;
}

char32_t lower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я')) return c + 0x20;
    if (c >= U'Ѐ' && c <= U'Џ') return c + 0x50;
    return c;
}

std::string capitalised(const std::string& text) {
    if (text.empty()) return text;
    // The length is clamped to the text, so a cut-off lead byte reads nothing past the end.
    const std::size_t length = std::min(sequenceLength(text[0]), text.size());
    const std::u32string first = decodeUtf8(text.substr(0, length));
    return encodeUtf8(upper(first[0])) + text.substr(length);
}

// Russian dictionary order: case ignored, ё as е; a name with ё follows the same name with е.
struct SortKey {
    std::u32string primary;
    std::u32string exact;
    // Names equal apart from ё fall to the exact key. There ё (U+0451) is above е (U+0435), so the
    // ё name follows.
    bool operator<(const SortKey& other) const {
        return primary != other.primary ? primary < other.primary : exact < other.exact;
    }
};

SortKey sortKey(const std::string& text) {
    SortKey key;
    for (const char32_t c : decodeUtf8(text)) {
        const char32_t small = lower(c);
        key.primary.push_back(small == U'ё' ? U'е' : small);
        key.exact.push_back(small);
    }
    return key;
}

// "каталанский; валенсийский" → "каталанский".
std::string firstName(const std::string& names) {
    // With no ';', find gives npos and the whole text is kept.
    std::string name = names.substr(0, names.find(';'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

struct IsoLanguage {
    std::string code;
    std::string name;
};

std::vector<IsoLanguage> readIsoList(const std::string& path) {
    const std::string what = "the ISO 639 list ";
    const std::string content = readWholeFile(path, what);
    std::vector<IsoLanguage> languages;
    try {
        const nlohmann::json list = nlohmann::json::parse(content);
        for (const auto& language : list.at("639-2")) {
            // Only languages with a two-letter code are kept. JSON errors come out as
            // runtime_error naming the file.
            if (!language.contains("alpha_2")) continue;
            languages.push_back({language.at("alpha_2").get<std::string>(),
                                 language.at("name").get<std::string>()});
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("cannot read " + what + path + ": " + e.what());
    }
    return languages;
}

}  // namespace

LanguageSources defaultLanguageSources() {
    // Paths fixed when the build is configured.
    return {TROVIK_ISO_639_JSON, TROVIK_ISO_639_RUSSIAN_MO};
}

std::vector<LanguageEntry> loadLanguageItems(const LanguageSources& sources) {
    const std::vector<IsoLanguage> iso = readIsoList(sources.isoList);
    const Translations russian = readMoFile(sources.russianNames);

    std::vector<std::pair<SortKey, LanguageEntry>> named;
    for (const IsoLanguage& language : iso) {
        const bool leading =
            std::any_of(std::begin(kLeadingLanguages), std::end(kLeadingLanguages),
                        [&](const LeadingLanguage& item) { return item.code == language.code; });
        // Leading languages are skipped here because they are added first below, so they appear
        // only once.
        if (leading) continue;
        const auto translation = russian.find(language.name);
        // The English name is used when there is no translation or the translation is empty.
        const std::string& names = translation == russian.end() || translation->second.empty()
                                       ? language.name
                                       : translation->second;
        const std::string text = capitalised(firstName(names));
        named.push_back({sortKey(text), {language.code, text}});
    }
    std::sort(named.begin(), named.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<LanguageEntry> items;
    for (const LeadingLanguage& item : kLeadingLanguages) items.push_back({item.code, item.text});
    for (auto& [key, item] : named) items.push_back(std::move(item));
    // Each old code looks up its present code among the items built so far and copies its name
    // with the old code in brackets. When the present code is absent, the old code is left out.
    for (const OldCode& old : kOldCodes) {
        const auto present = std::find_if(items.begin(), items.end(), [&](const LanguageEntry& e) {
            return e.code == old.present;
        });
        if (present == items.end()) continue;
        items.push_back({old.old, present->text + " (" + old.old + ")"});
    }
    return items;
}

}  // namespace catalog
