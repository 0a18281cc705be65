// What a write says it did, and a write that finds nothing to do.

#include "editing/write_summary.h"

#include <filesystem>
#include <functional>

#include "editing/undo.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/transaction.h"

namespace {

using editing::EditorState;

// Fixture disc: one title set with three audio streams and two subtitle streams, two program
// chains; each test starts from its scan.
class WriteSummary : public fixtures::EditorTest {
  protected:
    void SetUp() override {
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        // Stream 2's code lacks its language type: any write sets it.
        ts.streams = {{"ru"}, {"en", 0x00}, {""}};
        ts.subtitles = {{"de"}, {"fr"}};
        ts.programChains = 2;
        scanDisc(fixtures::discWith({ts}));
    }
};

// One write: a trace name, the selections it makes on the scanned state, and the last log line the
// write must leave.
struct Case {
    const char* name;
    std::function<void(EditorState&)> edit;
    const char* line;
};

TEST_F(WriteSummary, TheLogSaysWhatWasWritten) {
    const Case cases[] = {
        {"two languages",
         [](EditorState& s) {
             s.selectCode(1, "de");
             s.selectCode(3, "fr");
         },
         "Записано: языки дорожек 1, 3"},
        {"language and count",
         [](EditorState& s) {
             s.setCountText("2");
             s.selectCode(2, "de");
         },
         "Записано: язык дорожки 2; число дорожек 2"},
        {"purpose", [](EditorState& s) { s.selectPurpose(1, 3); },
         "Записано: назначение дорожки 1"},
        {"the same language again", [](EditorState& s) { s.selectCode(1, "ru"); },
         editing::kOnlyTablesTidied.c_str()},
        {"subtitles",
         [](EditorState& s) {
             s.selectSubtitleCode(1, "ja");
             s.setSubtitleCountText("1");
         },
         "Записано: язык субтитров 1; число субтитров 1"},
    };
    // Each case rescans so it starts from the scanned disc, and undoes its write so the next case
    // finds the same bytes; even reselecting stream 1's own code still writes, because stream 2's
    // missing language type gets set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan(folder.path());
        c.edit(state());
        EXPECT_TRUE(editor.write());
        EXPECT_EQ(state().log().back(), c.line);
        editor.undo();
    }
}

TEST_F(WriteSummary, StreamsTheCountsLeaveOutAreNamedBeforeTheWrite) {
    state().setCountText("1");
    state().setSubtitleCountText("0");
    const editing::WriteSummary summary = editing::summarizeWrite(state());
    // Counts below the scanned ones name the dropped streams by number: audio count 1 of 3 loses 2
    // and 3, and subtitle count 0 of 2 loses both.
    EXPECT_EQ(summary.lostAudio, (std::vector<int>{2, 3}));
    EXPECT_EQ(summary.lostSubtitles, (std::vector<int>{1, 2}));
    EXPECT_EQ(summary.audioCount, 1);
    EXPECT_EQ(summary.subtitleCount, 0);

    state().setCountText("3");
    state().setSubtitleCountText("2");
    EXPECT_TRUE(editing::summarizeWrite(state()).lostAudio.empty());
    // Restoring the scanned counts leaves nothing lost and no edit at all.
    EXPECT_FALSE(editing::summarizeWrite(state()).anyEdit());
    cancelScan();  // nothing to write: nothing is lost
    EXPECT_TRUE(editing::summarizeWrite(state()).lostAudio.empty());
}

TEST_F(WriteSummary, AWriteThatChangesNoByteKeepsNoJournalAndNoUndoRecord) {
    const auto pristine = fixtures::readFolder(folder.path());
    state().selectCode(1, "de");
    ASSERT_TRUE(editor.write());
    const auto written = fixtures::readFolder(folder.path());

    // The disc holds the edit now: the same write again has nothing to do.
    EXPECT_FALSE(editor.write());
    EXPECT_EQ(state().log().back(), editing::kNothingWritten);
    EXPECT_EQ(fixtures::readFolder(folder.path()), written);
    // A write that returns false leaves no transaction journal behind in the folder.
    EXPECT_FALSE(std::filesystem::exists(folder.file(txn::kJournalName)));

    // Only the first write is there to undo.
    editor.undo();
    EXPECT_EQ(fixtures::readFolder(folder.path()), pristine);
    // A second undo finds no record and throws, naming the folder.
    fixtures::expectError([&] { editor.undo(); }, editing::kNothingToUndo, folder.path());
}

}  // namespace
