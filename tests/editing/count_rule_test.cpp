#include "editing/count_rule.h"

#include "support/editor_fixture.h"

namespace {

using CountRule = fixtures::EditorTest;

struct CountCase {
    const char* text;
    const char* lists;  // after the rule, starting from lists 1 … 2 enabled
    bool message;
};

TEST_F(CountRule, TypedTextDecidesWhichListsAreAvailable) {
    const CountCase cases[] = {
        {"3", "11100000", false}, {"1", "10000000", false}, {"8", "11111111", false},
        {"0", "11000000", false}, {"9", "11000000", false}, {"", "11000000", true},
        {"a", "11000000", true},  {"-", "11000000", true},  {" ", "11000000", true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.text);
        state().setCountText("2");
        messages.clear();
        state().setCountText(c.text);
        EXPECT_EQ(enabledLists(), c.lists);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{editing::kCountPrompt}
                                      : std::vector<std::string>{});
    }
}

TEST_F(CountRule, KeepsSelectedItemsAndRunsOnlyOnChange) {
    state().setCountText("4");
    state().selectCode(3, "ru");
    state().setCountText("2");
    EXPECT_EQ(enabledLists(), "11000000");
    EXPECT_EQ(state().list(3).code, "ru");
    state().setCountText("3");
    EXPECT_TRUE(state().list(3).enabled);
    EXPECT_EQ(state().list(3).code, "ru");

    // The same text again raises no change: an empty field prompts once.
    state().setCountText("");
    state().setCountText("");
    EXPECT_EQ(messages.size(), 1u);
    state().setCountText("2");
    EXPECT_EQ(enabledLists(), "11000000");
}

// A title set that declares no audio stream shows 0 and keeps every list unavailable; 0 is
// still no count for a title set with audio.
TEST_F(CountRule, ZeroDisablesTheListsOnlyForATitleSetWithoutAudio) {
    fixtures::TitleSet silent;
    silent.hours = 0x01;
    fixtures::TitleSet sounding = silent;
    sounding.streams = {{"de"}, {"en"}};
    scanDisc(fixtures::discWith({silent, sounding}));
    EXPECT_EQ(state().titleSet(), 1);
    EXPECT_EQ(state().countText(), "0");
    EXPECT_EQ(enabledLists(), "00000000");
    state().setCountText("2");
    EXPECT_EQ(enabledLists(), "11000000");
    state().setCountText("0");
    EXPECT_EQ(enabledLists(), "00000000");

    editor.selectTitleSet(2);
    EXPECT_EQ(enabledLists(), "11000000");
    state().setCountText("0");
    EXPECT_EQ(enabledLists(), "11000000");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
