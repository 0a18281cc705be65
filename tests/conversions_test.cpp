/*
 * Checks the conversions and message forms in editing against fixed pairs of input and expected
 * output. StrToInt takes an optional sign and decimal digits within int range, and throws
 * ConversionError on any other text. HexToInt reads hex digits with an optional final h and gives
 * 0 for text it cannot read. errorBoxText decides whether to add a final period, and
 * applicationTitle derives a title from a path's file name.
 */
#include "editing/conversions.h"

#include <gtest/gtest.h>

#include "editing/message_text.h"

namespace {

using editing::ConversionError;

TEST(StrToInt, AcceptsSignedDecimalsOnly) {
    // Both ends of int are accepted; the minimum is written as -2147483647 - 1 because 2147483648
    // on its own does not fit an int.
    const std::pair<const char*, int> good[] = {{"0", 0},
                                                {"7", 7},
                                                {"0145", 145},
                                                {"12", 12},
                                                {"-3", -3},
                                                {"+8", 8},
                                                {"2147483647", 2147483647},
                                                {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good) EXPECT_EQ(editing::StrToInt(text), value) << text;

    // A space on either side, a lone sign, a 0x prefix and one past the int maximum each throw.
    for (const char* text : {"", " ", "a", "-", "+", "1A05", "3 ", " 3", "0x1", "2147483648"}) {
        EXPECT_THROW(editing::StrToInt(text), ConversionError) << text;
    }
    // The message quotes the rejected text exactly as given.
    try {
        editing::StrToInt("1A05");
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1A05' is not a valid integer value");
    }
}

TEST(HexToInt, ConvertsHexDigitsWithOptionalFinalH) {
    // Any digit that is not hex, a sign or a trailing space gives 0. Sixteen F digits give -1
    // because they fill all 64 bits of the signed result.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"00000000", 0},
        {"0000020C", 0x20C},
        {"FFFFFFFF", 0xFFFFFFFFLL},
        {"abcdef", 0xABCDEF},
        {"1Fh", 0x1F},
        {"H", 0},
        {"12G4", 0},
        {"-1", 0},
        {"10 ", 0},
        {"FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(editing::HexToInt(text), value) << text;
    // Only the first 255 characters take part.
    EXPECT_EQ(editing::HexToInt(std::string(255, '0') + "Z"), 0);
}

TEST(ErrorBoxText, AddsAFinalPeriodAfterCharactersThatSortAfterIt) {
    // By these cases a period is added after a last character that sorts after '.', such as a
    // letter, a digit, '?' or the final byte of a Cyrillic letter. None is added after ')' or an
    // existing '.', and an empty message stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Готово", "Готово."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"(see above)", "(see above)"},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(editing::errorBoxText(message), shown);
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstPointInLowerCaseAfterTheFirst) {
    // The name is taken from after the last '/' and cut at its first '.'. The first character is
    // kept as it is and the rest is lowercased, so TROVIK.EXE gives Trovik. The case /a.b/c shows
    // that a point in a folder name does not count.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/trovik", "trovik"},
        {"/opt/TROVIK.EXE", "Trovik"},
        {"build/src/Trovik.v1.bin", "Trovik"},
        {"trovik-cli", "trovik-cli"},
        {"/a.b/c", "c"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(editing::applicationTitle(path), title);
}

}  // namespace
