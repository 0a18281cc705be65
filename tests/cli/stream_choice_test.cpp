// The "K=VALUE" of the stream options: which texts name a stream, and what value they give it.
#include "cli/stream_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamChoice, KIsAStreamNumberInDigitsBeforeTheFirstEquals) {
    struct Case {
        const char* text;
        int k;  // 0: no choice
        const char* value;
    };
    const Case cases[] = {
        {"1=ru", 1, "ru"},         {"08=none", 8, "none"}, {"8=a=b", 8, "a=b"}, {"3=", 3, ""},
        {"9=ru", 0, ""},           {"0=ru", 0, ""},        {"-1=ru", 0, ""},    {"+1=ru", 0, ""},
        {" 1=ru", 0, ""},          {"1 =ru", 0, ""},       {"=ru", 0, ""},      {"1", 0, ""},
        {"99999999999=ru", 0, ""}, {"x=ru", 0, ""},
    };
    for (const Case& c : cases) {
        const std::optional<cli::StreamChoice> choice = cli::streamChoice(c.text, 8);
        if (c.k == 0) {
            EXPECT_FALSE(choice) << c.text;
            continue;
        }
        ASSERT_TRUE(choice) << c.text;
        EXPECT_EQ(choice->k, c.k) << c.text;
        EXPECT_EQ(choice->value, c.value) << c.text;
    }
}

}  // namespace
