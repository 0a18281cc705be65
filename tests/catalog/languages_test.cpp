/*
 * Tests the language catalogue compiled into the program. The first three items are fixed and the
 * three old codes come last. Codes are unique and every name is a non-empty Russian text, with the
 * items between sorted by the Russian alphabet. It also covers index and name lookups, the display
 * of stored code bytes, and whether the table matches what loadLanguageItems reads from the
 * installed iso-codes files. A table generator is run on broken inputs to show it fails, names the
 * file and leaves no output.
 */
#include "catalog/languages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "catalog/iso_codes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

using catalog::languageItems;

// A plain linear search by exact code that gives -1 when nothing matches, so positions can be
// checked without relying on the lookup functions under test.
int indexOf(const std::string& code) {
    const auto& items = languageItems();
    const auto found =
        std::find_if(items.begin(), items.end(),
                     [&](const catalog::LanguageEntry& e) { return e.code == code; });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

TEST(Languages, CatalogueStartsWithTheFixedItemsAndEndsWithTheOldCodes) {
    const auto& items = languageItems();
    // More than 150 items guards against a cut-short table, and the slices below need at least
    // six.
    ASSERT_GT(items.size(), 150u);
    const std::vector<catalog::LanguageEntry> leading(items.begin(), items.begin() + 3);
    EXPECT_EQ(leading, (std::vector<catalog::LanguageEntry>{
                           {"", "Не задан"}, {"ru", "Русский"}, {"en", "Английский"}}));
    const std::vector<catalog::LanguageEntry> old(items.end() - 3, items.end());
    EXPECT_EQ(old, (std::vector<catalog::LanguageEntry>{
                       {"iw", "Иврит (iw)"}, {"in", "Индонезийский (in)"}, {"ji", "Идиш (ji)"}}));

    std::set<std::string> codes;
    for (const auto& item : items) {
        // set::insert sets .second to false for a code already seen, so each repeat is reported by
        // name.
        EXPECT_TRUE(codes.insert(item.code).second) << "repeated code " << item.code;
        EXPECT_FALSE(item.text.empty()) << item.code;
    }
}

TEST(Languages, NamesAreRussianCapitalisedAndInAlphabeticalOrder) {
    const auto& items = languageItems();
    const std::vector<std::pair<std::string, std::string>> names = {
        {"de", "Немецкий"}, {"ja", "Японский"},    {"fr", "Французский"},
        {"he", "Иврит"},    {"ca", "Каталанский"}, {"el", "Греческий (с 1453)"}};
    for (const auto& [code, text] : names) {
        ASSERT_NE(indexOf(code), -1) << code;
        EXPECT_EQ(items[indexOf(code)].text, text) << code;
        EXPECT_EQ(catalog::languageText(code), text) << code;
    }

    // Russian order: the sorted part compared by the position of each letter in the alphabet,
    // ё counted as е.
    const std::u32string alphabet = U"абвгдежзийклмнопрстуфхцчшщъыьэюя";
    // Builds a sort key that decodes the UTF-8 name, lowercases capitals, folds ё into е and
    // replaces each letter by а plus its alphabet position, so that order follows the alphabet
    // rather than raw code points, where ё would sort after я.
    const auto key = [&](const std::string& text) {
        std::u32string letters;
        std::u32string wide;
        for (std::size_t i = 0; i < text.size();) {  // two-byte Cyrillic or one-byte ASCII
            const auto lead = static_cast<unsigned char>(text[i]);
            if (lead < 0x80) {
                wide.push_back(lead);
                ++i;
            } else {
                // Any lead byte at or above 0x80 is read as a two-byte sequence: five bits of the
                // lead and six of the next byte. For Д, 0xD0 0x94 gives (0x10 << 6) | 0x14 =
                // 0x414.
                wide.push_back(((lead & 0x1F) << 6) |
                               (static_cast<unsigned char>(text[i + 1]) & 0x3F));
                i += 2;
            }
        }
        for (char32_t c : wide) {
            // Capitals А to Я sit exactly 0x20 below their lowercase forms. Ё lies outside that
            // range and is handled on the next line.
            if (c >= U'А' && c <= U'Я') c += 0x20;
            if (c == U'Ё' || c == U'ё') c = U'е';
            const auto at = alphabet.find(c);
            // Characters outside the alphabet, such as digits, blanks and brackets, keep their own
            // value in the key.
            letters.push_back(at == std::u32string::npos ? c : U'а' + static_cast<char32_t>(at));
        }
        return letters;
    };
    // Starting at 4 makes the first comparison items 3 and 4, which skips the three fixed leading
    // items. Stopping at i + 3 < size leaves out the three old codes at the end. Equal neighbours
    // are allowed.
    for (std::size_t i = 4; i + 3 < items.size(); ++i) {
        EXPECT_LE(key(items[i - 1].text), key(items[i].text))
            << items[i - 1].text << " / " << items[i].text;
    }
    EXPECT_LT(indexOf("ab"), indexOf("zu"));  // Абхазский ... Зулу
}

TEST(Languages, LookupsAndValidation) {
    // Indexes follow the catalogue order: the empty code is item 0, and ji, the last old code, is
    // the final item.
    EXPECT_EQ(catalog::languageItemIndex(""), 0);
    EXPECT_EQ(catalog::languageItemIndex("ru"), 1);
    EXPECT_EQ(catalog::languageItemIndex("en"), 2);
    EXPECT_EQ(catalog::languageItemIndex("de"), indexOf("de"));
    EXPECT_EQ(catalog::languageItemIndex("ji"), static_cast<int>(languageItems().size()) - 1);
    // Lookups match exactly and are case-sensitive, so upper case, one or three letters and a
    // trailing blank all miss.
    for (const char* outside : {"xx", "qq", "DE", "d", "deu", "de "}) {
        EXPECT_EQ(catalog::languageItemIndex(outside), -1) << outside;
        EXPECT_FALSE(catalog::isLanguageCode(outside)) << outside;
    }
    // An unknown code is named with the prefix код. The empty code takes the first item's name
    // even though isLanguageCode refuses it.
    EXPECT_EQ(catalog::languageText("xx"), "код xx");
    EXPECT_EQ(catalog::languageText(""), "Не задан");
    EXPECT_EQ(catalog::languageText("iw"), "Иврит (iw)");
    EXPECT_FALSE(catalog::isLanguageCode(""));
    for (const char* code : {"ru", "en", "de", "ja", "zu", "iw", "in", "ji"}) {
        EXPECT_TRUE(catalog::isLanguageCode(code)) << code;
    }
}

// The table the program carries is the installed iso-codes files' catalogue, item for item.
TEST(Languages, TheBuiltInTableIsTheInstalledCatalogue) {
    // Needs the installed iso-codes files at the paths defaultLanguageSources gives. Reading them
    // must reproduce the compiled table item for item, order included.
    EXPECT_EQ(languageItems(), catalog::loadLanguageItems(catalog::defaultLanguageSources()));
}

TEST(Languages, StoredCodeBytes) {
    EXPECT_TRUE(catalog::isLetterPair("de"));
    // isLetterPair takes exactly two letters of either case, and refuses a digit, one byte, a
    // third byte or zero bytes.
    EXPECT_TRUE(catalog::isLetterPair("RU"));
    for (const std::string& bytes : {std::string("\xff\xff"), std::string("d1"), std::string(1, 'd'),
                                    std::string("de\0", 3), std::string("\0\0", 2)}) {
        EXPECT_FALSE(catalog::isLetterPair(bytes)) << catalog::codeBytesHex(bytes);
    }
    // codeBytesHex writes two lowercase hex digits per byte with no separator. storedCodeText
    // shows a pair that is not letters as blank-separated hex after код, and shows letters as
    // stored, case kept.
    EXPECT_EQ(catalog::codeBytesHex("\xff\xff"), "ffff");
    EXPECT_EQ(catalog::codeBytesHex("de"), "6465");
    EXPECT_EQ(catalog::storedCodeText("\xff\xff"), "код ff ff");
    EXPECT_EQ(catalog::storedCodeText("\x01" "A"), "код 01 41");
    EXPECT_EQ(catalog::storedCodeText("RU"), "RU");
}

// A catalogue file that is missing or malformed stops the build with a message naming it, and
// leaves no table behind for the next build to take.
TEST(Languages, TheGeneratorFailsNamingTheFile) {
    fixtures::TempFolder folder;
    const std::string garbage = folder.path() + "/garbage.json";
    // Valid JSON whose alpha_2 is a number rather than a string, so it parses as JSON but not as
    // the expected list.
    std::ofstream(garbage) << "{\"639-2\": [{\"alpha_2\": 7}]}";
    const catalog::LanguageSources installed = catalog::defaultLanguageSources();
    const std::string table = folder.path() + "/table.inc";
    // Both the malformed list and the missing one must end with status 1, with the list's path on
    // stderr and no table.inc left. The Russian names file stays the installed one.
    for (const std::string& list : {garbage, folder.path() + "/missing.json"}) {
        SCOPED_TRACE(list);
        const fixtures::CommandResult run = fixtures::runCommand(
            std::string(TROVIK_LANGUAGE_TABLE_GENERATOR) + " " + list + " " +
            installed.russianNames + " " + table);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(list), std::string::npos) << run.err;
        // This also holds on the second pass, because the first failure left no table behind at
        // the same path.
        EXPECT_FALSE(std::filesystem::exists(table));
    }
    // With both installed sources the same command succeeds, so the failures above came from the
    // list argument alone.
    const fixtures::CommandResult run =
        fixtures::runCommand(std::string(TROVIK_LANGUAGE_TABLE_GENERATOR) + " " +
                             installed.isoList + " " + installed.russianNames + " " + table);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(table));
}

TEST(Languages, UnreadableSourcesNameTheirFile) {
    fixtures::TempFolder folder;
    const std::string garbage = folder.path() + "/garbage";
    std::ofstream(garbage) << "not a catalogue at all";
    // A real catalogue's header whose string tables are cut off.
    const catalog::LanguageSources installed = catalog::defaultLanguageSources();
    // Keeps only the first 64 bytes of the installed .mo file, so its header is real but the
    // string tables it refers to are cut off.
    const std::string cut = folder.path() + "/cut.mo";
    {
        std::ifstream whole(installed.russianNames, std::ios::binary);
        std::string head(64, '\0');
        whole.read(head.data(), 64);
        std::ofstream(cut, std::ios::binary) << head;
    }
    const std::vector<catalog::LanguageSources> broken = {
        {folder.path() + "/missing.json", installed.russianNames},
        {garbage, installed.russianNames},
        {installed.isoList, folder.path() + "/missing.mo"},
        {installed.isoList, garbage},
        {installed.isoList, cut},
    };
    for (const auto& sources : broken) {
        // Each case breaks exactly one source, so the file the message must name is whichever one
        // differs from the installed pair.
        const std::string file =
            sources.isoList == installed.isoList ? sources.russianNames : sources.isoList;
        try {
            catalog::loadLanguageItems(sources);
            // Getting here means the load succeeded, which counts as a failure. Any runtime_error
            // thrown must carry the broken file's path.
            ADD_FAILURE() << "no error for " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

}  // namespace
