/*
 * Checks, case by case, when the error box text gains a final period.
 */
#include "editing/error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBoxText, AddsAFinalPeriodAfterCharactersThatSortAfterIt) {
    // ')' sorts below '.', so "(see above)" stays; '?' sorts above it, so "Why?" gains one; empty
    // text stays empty.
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

}  // namespace
