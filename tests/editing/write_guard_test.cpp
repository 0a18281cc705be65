// What the write refuses before it writes a byte (a stale scan, links, two names for one file)
// and what the next scan does with the journal of an interrupted write.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "editing/write.h"
#include "ifo/layout.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/journal.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// XORs one byte with 0x5a and writes the whole file back through the same open file, so its name,
// inode and size stay while its bytes change.
void flipByte(const std::string& path, std::size_t at) {
    Bytes bytes = fixtures::readFile(path);
    bytes[at] ^= 0x5a;
    // In place, as an editor that keeps the file would.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Sets a file's modification time `seconds` away from what it is.
void shiftTime(const std::string& path, long seconds) {
    // Access time is passed back unchanged and only the modification time moves; flags 0 makes
    // utimensat follow a link.
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The times are read before change runs and put back after it, so a check of size and time alone
// sees nothing; only the bytes differ.
void keepTime(const std::string& path, const std::function<void()>& change) {
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    change();
    timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class WriteGuard : public fixtures::EditorTest {
  protected:
    // A disc whose movie is title set 2 of 3, its files in lower case.
    void build() {
        // The folder is emptied and rebuilt so each case in a loop starts from a fresh disc. Title
        // set 2 gets two hours and three streams, the others none and one stream, and scanAndEdit
        // asserts that the scan chose set 2.
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        fixtures::Disc disc;
        for (int n = 1; n <= 3; ++n) {
            fixtures::TitleSet ts;
            ts.hours = n == 2 ? 0x02 : 0x00;
            ts.minutes = static_cast<std::uint8_t>(n);
            ts.streams = n == 2 ? std::vector<fixtures::Stream>{{"ru"}, {"en"}, {""}}
                                : std::vector<fixtures::Stream>{{"de"}};
            disc.titleSets.push_back(ts);
        }
        fixtures::writeDisc(disc, folder.path());
    }
    // An ASSERT failing here ends only this helper, not the calling test. The edit sets the count
    // to 2 and stream 1 to "de", giving the write something to change.
    void scanAndEdit() {
        scan(folder.path());
        ASSERT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
        state().setCountText("2");
        state().selectCode(1, "de");
    }
    std::string file(const std::string& name) const { return folder.file(name); }

    // The folder is read before the write so that, beyond the error and the file it names, not one
    // byte of any file may differ afterwards.
    void expectRefused(const std::string& message, const std::string& named) {
        const auto files = fixtures::readFolder(folder.path());
        fixtures::expectError([&] { editor.write(); }, message, named);
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
    }

    bool logged(const std::string& line) const {
        const auto& log = editor.state().log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

TEST_F(WriteGuard, FilesChangedAfterTheScanAreRefused) {
    // The copy is renamed over the target, so the name stays while it gets a new inode and another
    // file's bytes.
    const auto replaceBy = [&](const std::string& from, const std::string& to) {
        fs::copy_file(file(from), file(to + ".new"));
        fs::rename(file(to + ".new"), file(to));
    };
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"vts_02_0.ifo", [&] { replaceBy("vts_01_0.ifo", "vts_02_0.ifo"); }},
        {"vts_02_0.bup", [&] { replaceBy("vts_03_0.bup", "vts_02_0.bup"); }},
        {"vts_02_0.ifo", [&] { flipByte(file("vts_02_0.ifo"), 600); }},
        // Size and time as the scan saw them: only the bytes tell.
        {"vts_02_0.ifo",
         [&] { keepTime(file("vts_02_0.ifo"), [&] { flipByte(file("vts_02_0.ifo"), 520); }); }},
        {"video_ts.ifo",
         [&] { keepTime(file("video_ts.ifo"), [&] { flipByte(file("video_ts.ifo"), 300); }); }},
        {"vts_02_0.bup",
         [&] {
             // Bytes and time both change here; the next case keeps the time so that only the
             // bytes can betray the change.
             flipByte(file("vts_02_0.bup"), 700);
             shiftTime(file("vts_02_0.bup"), 1);
         }},
        // A backup is compared by its bytes too, not by its size and time.
        {"vts_02_0.bup",
         [&] { keepTime(file("vts_02_0.bup"), [&] { flipByte(file("vts_02_0.bup"), 700); }); }},
        {"video_ts.bup",
         [&] { keepTime(file("video_ts.bup"), [&] { flipByte(file("video_ts.bup"), 300); }); }},
    };
    // Each case rebuilds and scans first and only then makes its change, so what the scan recorded
    // is made stale by that change alone.
    for (const auto& [named, change] : cases) {
        SCOPED_TRACE(named);
        build();
        scanAndEdit();
        change();
        expectRefused(txn::kRefuseStale, named);
    }
}

TEST_F(WriteGuard, LinksAndSecondNamesAreRefusedAndTheirTargetsKept) {
    // Holds link targets and second names outside the disc; every case checks these are unchanged
    // after the refused write.
    const fixtures::TempFolder outside;
    const auto moveOut = [&](const std::string& name) {
        fs::rename(file(name), outside.file(name));
        fs::create_symlink(outside.file(name), file(name));
    };
    const auto hardLink = [&](const std::string& target, const std::string& name) {
        fs::remove(file(name));
        fs::create_hard_link(file(target), file(name));
    };
    struct Case {
        std::string message;
        std::string named;
        std::function<void()> make;
    };
    const Case cases[] = {
        {txn::kRefuseLink, "vts_02_0.bup", [&] { moveOut("vts_02_0.bup"); }},
        {txn::kRefuseLink, "video_ts.bup", [&] { moveOut("video_ts.bup"); }},
        // The disc's lock is taken through the link; the write is not.
        {txn::kRefuseLink, "video_ts.ifo", [&] { moveOut("video_ts.ifo"); }},
        {txn::kRefuseLink, "vts_02_0.bup",
         [&] {
             // A relative link to another file of the same disc, so the target lies inside the
             // folder.
             fs::remove(file("vts_02_0.bup"));
             fs::create_symlink("vts_03_0.ifo", file("vts_02_0.bup"));
         }},
        {txn::kRefuseLinked, "vts_02_0.ifo", [&] { hardLink("vts_02_0.ifo", "vts_02_0.bup"); }},
        {txn::kRefuseLinked, "vts_02_0.bup", [&] { hardLink("vts_03_0.ifo", "vts_02_0.bup"); }},
        {txn::kRefuseLinked, "video_ts.ifo", [&] { hardLink("video_ts.ifo", "video_ts.bup"); }},
        // A copy made with `cp -al`: the other name lies outside the disc.
        {txn::kRefuseLinked, "vts_02_0.ifo",
         [&] { fs::create_hard_link(file("vts_02_0.ifo"), outside.file("vts_02_0.ifo")); }},
        {txn::kRefuseLinked, "video_ts.bup",
         [&] { fs::create_hard_link(file("video_ts.bup"), outside.file("video_ts.bup")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        build();
        // Emptied before each case, since moveOut and the outside hard links leave files from the
        // case before.
        for (const auto& entry : fs::directory_iterator(outside.path())) fs::remove(entry);
        c.make();
        // Read before the scan, so anything the scan or the write did to a target would show.
        const auto targets = fixtures::readFolder(outside.path());
        scanAndEdit();
        expectRefused(c.message, c.named);
        EXPECT_EQ(fixtures::readFolder(outside.path()), targets);
    }
}

class Recovery : public WriteGuard {
  protected:
    // restored is the folder expected after recovery: the built files with byte 515 of the movie's
    // .ifo and .bup set to 2, the old bytes the journal's changes hold.
    void SetUp() override {
        build();
        before = fixtures::readFolder(folder.path());
        restored = before;
        for (const char* name : {"vts_02_0.ifo", "vts_02_0.bup"}) restored[name][515] = 2;
    }

    // A journal of a write on the movie's files that made their stream count 3, 2 before.
    Bytes journal() const {
        // Each member names its own file as both name and container, from offset 0 over the file's
        // whole size; the two changes at position 515 hold old {2} and new {3}.
        txn::Journal journal;
        for (const char* name : {"vts_02_0.ifo", "vts_02_0.bup", "video_ts.ifo", "video_ts.bup"}) {
            journal.members.push_back({name, name, 0, fs::file_size(file(name))});
        }
        journal.changes = {{0, 515, {2}, {3}}, {1, 515, {2}, {3}}};
        return txn::encodeJournal(journal);
    }
    std::string journalPath() const { return file(txn::kJournalName); }
    bool hasJournal() const { return fs::exists(journalPath()); }

    std::map<std::string, Bytes> before, restored;
};

TEST_F(Recovery, TheNextScanPutsBackWhatACompleteJournalHolds) {
    fixtures::writeFile(journalPath(), journal());
    scan(folder.path());
    EXPECT_TRUE(logged(txn::kInterruptedWriteUndone));
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(fixtures::readFolder(folder.path()), restored);
}

// Ours are renamed into place whole: one that does not decode was damaged since, and the disc
// may be half-written.
TEST_F(Recovery, ADamagedJournalIsKeptAndNeitherTheScanNorTheWriteGoesOn) {
    // Four damaged forms: one bit flipped mid-file, the last byte cut, half the file, and nothing
    // at all. Each must be refused as kJournalDamaged naming the journal, with the folder
    // unchanged.
    const Bytes whole = journal();
    Bytes flipped = whole;
    flipped[whole.size() / 2] ^= 1;
    for (const Bytes& torn : {flipped, Bytes(whole.begin(), whole.end() - 1),
                              Bytes(whole.begin(), whole.begin() + whole.size() / 2), Bytes()}) {
        SCOPED_TRACE(torn.size());
        fixtures::writeFile(journalPath(), torn);
        const auto files = fixtures::readFolder(folder.path());
        fixtures::expectError<txn::JournalRefused>([&] { scan(folder.path()); },
                                                   txn::kJournalDamaged, txn::kJournalName);
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
    }
    // The same check on the write path: a damaged journal appearing after the scan makes write
    // refuse, keep the journal byte for byte and leave the movie's .ifo as built.
    fs::remove(journalPath());
    scanAndEdit();
    fixtures::writeFile(journalPath(), flipped);
    fixtures::expectError<txn::JournalRefused>([&] { editor.write(); }, txn::kJournalDamaged,
                                               txn::kJournalName);
    EXPECT_EQ(fixtures::readFile(journalPath()), flipped);
    EXPECT_EQ(fixtures::readFolder(folder.path()).at("vts_02_0.ifo"), before.at("vts_02_0.ifo"));
}

// A journal found in a folder from elsewhere is a claim: whatever it names, nothing outside
// the disc's own files is touched, and nothing at all unless every claim holds.
TEST_F(Recovery, APlantedJournalChangesAndRemovesNothing) {
    // The victim holds 600 bytes of 2, so its byte 515 matches the change's old value and a
    // recovery that reached it would change it to 3, as the final check would show.
    const fixtures::TempFolder outside;
    const std::string victim = outside.file("notes.txt");
    fixtures::writeFile(victim, Bytes(600, 2));
    const std::uint64_t size = fs::file_size(file("vts_02_0.ifo"));
    // up reaches the victim from the disc folder through "..", for cases that name it by a
    // relative path.
    const std::string up = fs::relative(victim, folder.path()).string();
    // kHuge is one less than the largest 64-bit value, so the member length and a change position
    // near it test sizes no file has and sums that overflow.
    constexpr std::uint64_t kHuge = ~std::uint64_t{0} - 1;
    struct Case {
        const char* name;
        std::vector<txn::Member> members;
        std::vector<txn::Change> changes;
    };
    const Case cases[] = {
        {"absolute name", {{victim, victim, 0, 600}}, {{0, 515, {2}, {3}}}},
        {"name through ..", {{up, up, 0, 600}}, {{0, 515, {2}, {3}}}},
        {"container elsewhere", {{"vts_02_0.ifo", up, 0, size}}, {{0, 515, {2}, {3}}}},
        {"container absolute", {{"vts_02_0.ifo", victim, 0, size}}, {{0, 515, {2}, {3}}}},
        {"not a disc file", {{"notes.txt", "notes.txt", 0, 600}}, {{0, 515, {2}, {3}}}},
        {"another spelling", {{"VTS_02_0.IFO", "VTS_02_0.IFO", 0, size}}, {{0, 515, {2}, {3}}}},
        {"another length",
         {{"vts_02_0.ifo", "vts_02_0.ifo", 0, kHuge}},
         {{0, kHuge - 8, {2}, {3}}}},
        {"an offset in a file",
         {{"vts_02_0.ifo", "vts_02_0.ifo", 512, size - 512}},
         {{0, 3, {2}, {3}}}},
        {"no members", {}, {}},
        {"no changes", {{"vts_02_0.ifo", "vts_02_0.ifo", 0, size}}, {}},
    };
    // Every case must throw JournalRefused whose message starts with kJournalNotUsed and whose
    // file is the journal, and must leave both the folder and the victim byte for byte as before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        txn::Journal planted;
        planted.members = c.members;
        planted.changes = c.changes;
        fixtures::writeFile(journalPath(), txn::encodeJournal(planted));
        const auto files = fixtures::readFolder(folder.path());
        try {
            scan(folder.path());
            ADD_FAILURE() << "the scan used the journal";
        } catch (const txn::JournalRefused& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(txn::kJournalNotUsed)) << e.what();
            EXPECT_TRUE(e.file().ends_with(txn::kJournalName)) << e.file();
        }
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
        EXPECT_EQ(fixtures::readFile(victim), Bytes(600, 2));
    }
}

// The journal's undo record is known by the write's id alone: a journal copied with the folder
// and recovered later never drops a record another write made since.
TEST_F(Recovery, OnlyTheRecordOfTheJournalsOwnWriteIsDropped) {
    // Two records for the same disc with different ids; dropping an unknown id returns false, and
    // dropping own's id must leave other as the disc's newest record, name and id alike.
    const fixtures::TempFolder root;
    txn::UndoStore store(txn::posixStorage(), root.path());
    txn::UndoRecord other;
    other.disc = "/discs/one";
    other.id = txn::WriteId::random();
    const std::string otherName = store.nextName(other.disc, other.id);
    store.save(otherName, other);
    txn::UndoRecord own = other;
    own.id = txn::WriteId::random();
    store.save(store.nextName(own.disc, own.id), own);

    EXPECT_FALSE(store.dropWrite(txn::WriteId::random()));
    ASSERT_TRUE(store.dropWrite(own.id));
    const auto last = store.last(other.disc);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->first, otherName);
    EXPECT_EQ(last->second.id, other.id);
}

TEST_F(Recovery, ACopyOfTheFolderIsRecoveredByItsNames) {
    // Copied elsewhere to rescue it: other device and inode numbers, the same names.
    fixtures::writeFile(journalPath(), journal());
    // Every entry, the journal among them, is copied into a fresh folder, so the files keep their
    // names but not their device or inode numbers.
    const fixtures::TempFolder copy;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        fs::copy_file(entry.path(), copy.file(entry.path().filename()));
    scan(copy.path());
    EXPECT_TRUE(logged(txn::kInterruptedWriteUndone));
    EXPECT_EQ(fixtures::readFolder(copy.path()), restored);
}

TEST_F(Recovery, ABytesHoldingNeitherStateIsNamedAndNothingRestored) {
    fixtures::writeFile(journalPath(), journal());
    Bytes bup = fixtures::readFile(file("vts_02_0.bup"));
    // 7 is neither the old 2 nor the new 3 at position 515, so recovery must name the backup and
    // the position between kJournalMismatch and kJournalMismatchEnd, and restore nothing, not even
    // the .ifo.
    bup[515] = 7;
    fixtures::writeFile(file("vts_02_0.bup"), bup);
    const auto files = fixtures::readFolder(folder.path());
    fixtures::expectError<txn::JournalRefused>(
        [&] { scan(folder.path()); }, txn::kJournalMismatch + "515" + txn::kJournalMismatchEnd,
        "vts_02_0.bup");
    EXPECT_EQ(fixtures::readFolder(folder.path()), files);
}

TEST_F(Recovery, AWriteRestoresFirstThenFindsItsScanStale) {
    // The journal appears after the scan: the write first recovers from it and removes it, and the
    // restored bytes then make its scan stale, so it refuses naming vts_02_0.ifo while the folder
    // stays restored.
    scanAndEdit();
    fixtures::writeFile(journalPath(), journal());
    fixtures::expectError([&] { editor.write(); }, txn::kRefuseStale, "vts_02_0.ifo");
    EXPECT_FALSE(hasJournal());
    EXPECT_EQ(fixtures::readFolder(folder.path()), restored);
}

}  // namespace
