// An undo record is a claim, as a journal is: one that names anything but the disc's own files
// where the disc lays them out is refused, and nothing is written anywhere.

#include <filesystem>
#include <functional>

#include "editing/undo.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/storage.h"
#include "txn/undo_store.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

class HostileRecord : public fixtures::EditorTest {
  protected:
    void SetUp() override {
        state().useStorage(txn::posixStorage(), root.path());
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"ru"}, {"en"}, {""}};
        scanDisc(fixtures::discWith({ts}));
        fixtures::writeFile(folder.file("notes.txt"), Bytes(600, 0x5a));
        pristine = fixtures::readFolder(folder.path());
    }

    fixtures::FolderFiles pristine;

    fixtures::TempFolder root, outside;
    std::string victim = outside.file("notes.txt");
};

TEST_F(HostileRecord, AMemberThatIsNotTheDiscsOwnFileRefusesTheUndo) {
    const std::string up = fs::relative(victim, folder.path()).string();
    // Each turns the record's first member, the title set's information file, into another.
    const std::pair<const char*, std::function<void(txn::Member&)>> cases[] = {
        {"container through ..", [&](txn::Member& m) { m.container = up; }},
        {"container absolute", [&](txn::Member& m) { m.container = victim; }},
        {"name and container not a disc file",
         [&](txn::Member& m) {
             m = {"notes.txt", "notes.txt", 0, m.length};
         }},
        {"another disc file", [&](txn::Member& m) { m.container = "video_ts.bup"; }},
        {"an offset in the file", [&](txn::Member& m) { m.offset = 1; }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        for (const auto& [file, bytes] : pristine) fixtures::writeFile(folder.file(file), bytes);
        scan(folder.path());
        state().setCountText("2");
        state().selectCode(1, "de");
        editor.write();
        txn::UndoStore store(txn::posixStorage(), root.path());
        const std::string disc = txn::UndoStore::canonicalDisc(folder.path());
        const auto last = store.last(disc);
        ASSERT_TRUE(last);
        const std::string recordName = last->first;
        txn::UndoRecord record = last->second;
        // The other files hold what the record says its member holds now: taken as given, the
        // record would be undone into them.
        const Bytes held = fixtures::readFile(folder.file(record.files[0].member.container));
        fixtures::writeFile(victim, held);
        fixtures::writeFile(folder.file("notes.txt"), held);
        make(record.files[0].member);
        record.files[0].hashed = false;
        store.save(recordName, record);

        const auto files = fixtures::readFolder(folder.path());
        fixtures::expectError([&] { editor.undo(); }, editing::kUndoRefused);
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
        EXPECT_EQ(fixtures::readFile(victim), held);
        store.remove(recordName);
    }
}

}  // namespace
