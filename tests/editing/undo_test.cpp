// Undoing writes: back to the files as they were, in order, and never over a file another
// program changed since.

#include "editing/undo.h"

#include <filesystem>
#include <map>

#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/undo_store.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

class Undo : public fixtures::EditorTest {
  protected:
    // Builds one title set with three streams (the last with an empty code) and two program
    // chains, scans it, and keeps every file's bytes in pristine so the tests can compare whole
    // folders against the disc as first scanned.
    void SetUp() override {
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"ru"}, {"en"}, {""}};
        ts.programChains = 2;
        scanDisc(fixtures::discWith({ts}));
        pristine = fixtures::readFolder(folder.path());
    }
    // Each call sets the count text and the code of stream 1, then writes once; the first test
    // undoes its two calls with exactly two undos.
    void write(const std::string& count, const std::string& code) {
        state().setCountText(count);
        state().selectCode(1, code);
        editor.write();
    }

    std::map<std::string, Bytes> pristine;
};

TEST_F(Undo, WritesAreUndoneLastFirstBackToTheFilesAsTheyWere) {
    write("2", "de");
    const auto first = fixtures::readFolder(folder.path());
    ASSERT_NE(first, pristine);
    write("1", "fr");
    ASSERT_NE(fixtures::readFolder(folder.path()), first);

    // The first undo must stop at the folder as the first write left it, not at pristine, which
    // shows the newest write is undone first.
    editor.undo();
    EXPECT_EQ(fixtures::readFolder(folder.path()), first);
    EXPECT_EQ(state().log().back(), editing::kUndone);
    editor.undo();
    EXPECT_EQ(fixtures::readFolder(folder.path()), pristine);
    // With both writes undone, a third undo raises kNothingToUndo naming the folder and must leave
    // the files as they are.
    fixtures::expectError([&] { editor.undo(); }, editing::kNothingToUndo, folder.path());
    EXPECT_EQ(fixtures::readFolder(folder.path()), pristine);
}

TEST_F(Undo, AFileChangedSinceTheWriteIsNeverUndoneOver) {
    write("2", "de");
    const std::string backup = folder.file("vts_01_0.bup");
    Bytes changed = fixtures::readFile(backup);
    // Flipping one bit at offset 600 of the backup makes it differ from what the write left, so
    // undo must refuse, name that file, and change no file at all.
    changed[600] ^= 1;
    fixtures::writeFile(backup, changed);
    const auto files = fixtures::readFolder(folder.path());
    fixtures::expectError([&] { editor.undo(); }, editing::kUndoRefused, "vts_01_0.bup");
    EXPECT_EQ(fixtures::readFolder(folder.path()), files);
}

TEST(UndoStore, KeepsTheLastFiftyRecordsOfEachDisc) {
    const fixtures::TempFolder root;
    txn::UndoStore store(txn::posixStorage(), root.path());
    // Fifty-five records for one disc, each carrying n as its change position so their order can
    // be read back; with fifty kept, positions 55 down to 6 survive and the loop below ends with
    // expected at 5.
    for (std::uint64_t n = 1; n <= 55; ++n) {
        txn::UndoRecord record;
        record.disc = "/discs/one";
        record.id = txn::WriteId::random();
        record.changes = {{0, n, {1}, {2}}};
        record.files = {{{"vts_01_0.ifo", "vts_01_0.ifo", 0, 100}, true, n, 0}};
        store.save(store.nextName(record.disc, record.id), record);
    }
    // A record for a second disc, saved after the first disc's fifty-five, must survive the first
    // disc's limit.
    txn::UndoRecord other;
    other.disc = "/discs/two";
    store.save(store.nextName(other.disc, other.id), other);

    // The newest fifty, newest first.
    std::uint64_t expected = 55;
    // last yields the newest record's name and record; removing each in turn walks back through
    // older ones until none is left.
    while (const auto last = store.last("/discs/one")) {
        EXPECT_EQ(last->second.changes.at(0).position, expected--);
        store.remove(last->first);
    }
    EXPECT_EQ(expected, 5u);
    EXPECT_TRUE(store.last("/discs/two"));
}

}  // namespace
