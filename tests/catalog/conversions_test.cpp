/*
 * Checks that StrToInt and TryStrToInt accept the same texts: an optional sign, then decimal
 * digits within the int range. On each refused text StrToInt throws ConversionError where
 * TryStrToInt gives nullopt, and a file path passed to StrToInt shows up in the message by its
 * file name.
 */
#include "catalog/conversions.h"

#include <gtest/gtest.h>

#include "support/expect_error.h"

namespace {

using catalog::ConversionError;

// Both ways of reading a count take the same texts.
TEST(StrToInt, AcceptsSignedDecimalsOnly) {
    // -2147483647 - 1 spells the int minimum without a literal that overflows int, and the leading
    // zero of 0145 still reads as decimal 145.
    const std::pair<const char*, int> good[] = {{"0", 0},
                                                {"7", 7},
                                                {"0145", 145},
                                                {"12", 12},
                                                {"-3", -3},
                                                {"+8", 8},
                                                {"2147483647", 2147483647},
                                                {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good) {
        EXPECT_EQ(catalog::StrToInt(text), value) << text;
        EXPECT_EQ(catalog::TryStrToInt(text), value) << text;
    }

    // Blanks on either side, a lone sign, a hex prefix and 2147483648, one past the int maximum,
    // are all refused.
    for (const char* text : {"", " ", "a", "-", "+", "1A05", "3 ", " 3", "0x1", "2147483648"}) {
        EXPECT_THROW(catalog::StrToInt(text), ConversionError) << text;
        EXPECT_EQ(catalog::TryStrToInt(text), std::nullopt) << text;
    }
    fixtures::expectError<ConversionError>([] { catalog::StrToInt("1A05", "/d/VTS_01_0.IFO"); },
                                           "'1A05' is not a valid integer value", "VTS_01_0.IFO");
}

}  // namespace
