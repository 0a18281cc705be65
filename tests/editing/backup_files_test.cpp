// The backups as the write finds them: not an information file, the one sound copy of a damaged
// file, or absent. Judged by the whole folder's bytes.

#include <algorithm>
#include <filesystem>

#include "editing/restore_backup.h"
#include "editing/scan.h"
#include "editing/write.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/refusal.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// The fixture is one title set with streams ru, en and one without a code, three program chains,
// and upperCase set. build() makes the folder again from this description, so each loop pass
// starts from fresh files.
class Backups : public fixtures::EditorTest {
  protected:
    Backups() {
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"ru"}, {"en"}, {""}};
        ts.programChains = 3;
        disc.titleSets = {ts};
        disc.upperCase = true;
    }
    void build() {
        // remove_all comes first so that nothing an earlier pass did, such as a removed backup or
        // a damaged file, carries over.
        fs::remove_all(folder.path());
        fs::create_directory(folder.path());
        fixtures::writeDisc(disc, folder.path());
    }
    // The same edit is used in every test: the audio count becomes 2 and stream 1's code becomes
    // de.
    void edit() {
        state().setCountText("2");
        state().selectCode(1, "de");
    }
    std::string file(const std::string& name) const { return folder.file(name); }
    // Searches the whole log, not only its last line.
    bool logged(const std::string& line) const {
        const auto& log = editor.state().log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Compares the folder's bytes before and after the refused write to show that it changed
    // nothing.
    void expectRefused(const std::string& message, const std::string& named) {
        const auto files = fixtures::readFolder(folder.path());
        fixtures::expectError([&] { editor.write(); }, message, named);
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
    }

    fixtures::Disc disc;
};

TEST_F(Backups, ABackupThatIsNoInformationFileIsRefusedBeforeAnyByte) {
    // A backup filled with one repeated byte is not an information file. The scan still reads the
    // information file, so the first code is ru. The write then refuses with kRefuseBackup, names
    // that backup, and leaves every byte in place.
    for (const char* name : {"VTS_01_0.BUP", "VIDEO_TS.BUP"}) {
        SCOPED_TRACE(name);
        build();
        fixtures::writeFile(file(name), Bytes(6144, 0xAA));
        scan(folder.path());
        ASSERT_EQ(codes()[0], "ru");
        edit();
        const auto files = fixtures::readFolder(folder.path());
        try {
            editor.write();
            ADD_FAILURE() << "written through " << name;
        } catch (const ifo::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(editing::kRefuseBackup)) << e.what();
            EXPECT_TRUE(e.file().ends_with(name)) << e.file();
        }
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
    }
}

// A zeroed information file is read from its sound backup, as players read it, and the write
// refuses to patch the damaged file.
TEST_F(Backups, ADamagedFileIsReadFromItsBackupAndNeverWritten) {
    const std::pair<const char*, const char*> files[] = {{"VTS_01_0.IFO", "VTS_01_0.BUP"},
                                                         {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}};
    for (const auto& [ifoName, bupName] : files) {
        SCOPED_TRACE(ifoName);
        build();
        // Zeroes the information file but keeps its length.
        fixtures::writeFile(file(ifoName), Bytes(fs::file_size(file(ifoName)), 0));
        scan(folder.path());
        EXPECT_TRUE(logged(std::string(ifoName) + editing::kReadFromBackup + bupName))
            << testing::PrintToString(state().log());
        // Eight codes are expected: the three streams read from the backup, then empty codes.
        EXPECT_EQ(codes(), (std::vector<std::string>{"ru", "en", "", "", "", "", "", ""}));
        edit();
        // The refusal names the damaged information file, and its message ends with the backup's
        // name.
        expectRefused(editing::kRefuseDamaged + bupName, ifoName);
    }
}

// Without backups the write changes the information files alone, as it changes them when the
// backups are there, and undo puts back exactly what was.
TEST_F(Backups, WithoutBackupsTheInformationFilesAloneAreWrittenAndUndone) {
    // This first pass, with the backups present, gives the bytes that the edit leaves in each
    // information file.
    build();
    scan(folder.path());
    edit();
    editor.write();
    const Bytes vts = fixtures::readFile(file("VTS_01_0.IFO"));
    const Bytes vmg = fixtures::readFile(file("VIDEO_TS.IFO"));

    // The second pass has no backups. The expected folder is the folder from before the write with
    // only the two information files replaced, so no backup file gets created.
    build();
    fs::remove(file("VTS_01_0.BUP"));
    fs::remove(file("VIDEO_TS.BUP"));
    const auto before = fixtures::readFolder(folder.path());
    scan(folder.path());
    EXPECT_TRUE(logged(editing::kBackupAbsent + "VTS_01_0.BUP"));
    EXPECT_TRUE(logged(editing::kBackupAbsent + "VIDEO_TS.BUP"));
    edit();
    editor.write();
    auto written = before;
    written["VTS_01_0.IFO"] = vts;
    written["VIDEO_TS.IFO"] = vmg;
    EXPECT_EQ(fixtures::readFolder(folder.path()), written);

    // undo() returns true and puts back every byte, with the backups still absent.
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(fixtures::readFolder(folder.path()), before);
}

// A damaged file whose backup is sound is restored as one write, whatever its length: the file
// then holds the backup's bytes and length, the disc scans whole and takes edits, and the
// ordinary undo puts back the damaged bytes and length exactly.
TEST_F(Backups, ADamagedFileIsRestoredFromItsBackupAndTheUndoPutsTheDamageBack) {
    const std::pair<const char*, const char*> files[] = {{"VTS_01_0.IFO", "VTS_01_0.BUP"},
                                                         {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}};
    // Three kinds of damage: overwritten at the same length, cut to 1000 bytes, and lengthened by
    // 5000 bytes. Each one zeroes at least the first 12 bytes.
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"overwritten",
         [](Bytes& bytes) {
             std::fill(bytes.begin(), bytes.begin() + 2048, 0x00);
             std::fill(bytes.begin() + 3000, bytes.begin() + 3100, 0xEE);
         }},
        // Cut short, a Video Manager may still read: its identifier goes too.
        {"cut short",
         [](Bytes& bytes) {
             bytes.resize(1000);
             std::fill(bytes.begin(), bytes.begin() + 12, 0x00);
         }},
        {"junk appended",
         [](Bytes& bytes) {
             std::fill(bytes.begin(), bytes.begin() + 12, 0x00);
             bytes.insert(bytes.end(), 5000, 0xA5);
         }},
    };
    for (const auto& [ifoName, bupName] : files) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(ifoName) + ", " + damage.what);
            build();
            Bytes damaged = fixtures::readFile(file(ifoName));
            damage.apply(damaged);
            fixtures::writeFile(file(ifoName), damaged);
            const auto before = fixtures::readFolder(folder.path());
            scan(folder.path());
            // Exactly one file can be restored, since only one was damaged.
            ASSERT_EQ(editing::restorableFiles(state()).size(), 1u);

            editor.restoreFromBackups();
            // The expected folder differs from the old one only in the information file, which
            // takes the backup's bytes and length.
            auto restored = before;
            restored[ifoName] = before.at(bupName);
            EXPECT_EQ(fixtures::readFolder(folder.path()), restored);
            // The last log line names both the restored file and the backup it came from.
            EXPECT_EQ(state().log().back(), editing::kRestored + ifoName + " (из " + bupName + ")");
            EXPECT_TRUE(editing::restorableFiles(state()).empty());
            EXPECT_TRUE(state().scanComplete());

            // Undoing the restore puts back the damaged bytes and length, and the log again shows
            // the file read from its backup.
            EXPECT_TRUE(editor.undo());
            EXPECT_EQ(fixtures::readFolder(folder.path()), before);
            EXPECT_TRUE(logged(std::string(ifoName) + editing::kReadFromBackup + bupName));

            // Restored again, the disc takes a write like any whole one.
            editor.restoreFromBackups();
            // After a second restore, the same edit writes successfully.
            edit();
            EXPECT_TRUE(editor.write());
        }
    }
}

TEST_F(Backups, ARestoreIsRefusedBeforeAnyByteWhenItCannotCopyTheBackupAsScanned) {
    // Every case must throw WriteRefused with its code, message and file, leave the folder
    // unchanged, and make no undo record.
    struct Case {
        const char* what;
        std::function<void()> beforeScan;
        std::function<void()> afterScan;
        std::string code;
        std::string message;
        std::string file;
    };
    // The folder is built before the cases are listed so that zero reads the real size of the
    // information file.
    build();  // for the backup's size
    // Zeroing the information file at its own length makes it damaged while its backup stays
    // sound.
    const auto zero = [&] {
        fixtures::writeFile(file("VTS_01_0.IFO"), Bytes(fs::file_size(file("VTS_01_0.IFO")), 0));
    };
    // In the second case the file is 1000 bytes at the scan and 1001 bytes at the restore. Only
    // the length changed, and that alone makes the restore stale and names the information file.
    const Case cases[] = {
        {"nothing damaged", [] {}, [] {}, "nothing-to-restore", editing::kNothingToRestore, ""},
        {"the file cut short, then longer after the scan",
         [&] { fs::resize_file(file("VTS_01_0.IFO"), 1000); },
         [&] { fs::resize_file(file("VTS_01_0.IFO"), 1001); }, "stale", txn::kRefuseStale,
         "VTS_01_0.IFO"},
        {"the backup changed after the scan", zero,
         [&] {
             Bytes bup = fixtures::readFile(file("VTS_01_0.BUP"));
             // Flipping one backup byte after the scan makes the restore stale, and this time the
             // backup is named.
             bup[100] ^= 0xFF;
             fixtures::writeFile(file("VTS_01_0.BUP"), bup);
         },
         "stale", txn::kRefuseStale, "VTS_01_0.BUP"},
        {"the file changed after the scan", zero,
         [&] {
             Bytes ifo = fixtures::readFile(file("VTS_01_0.IFO"));
             // A single nonzero byte written into the zeroed file is enough to be refused as
             // stale.
             ifo[100] = 0x01;
             fixtures::writeFile(file("VTS_01_0.IFO"), ifo);
         },
         "stale", txn::kRefuseStale, "VTS_01_0.IFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        c.beforeScan();
        scan(folder.path());
        c.afterScan();
        const auto files = fixtures::readFolder(folder.path());
        try {
            editor.restoreFromBackups();
            ADD_FAILURE() << "restored";
        } catch (const txn::WriteRefused& e) {
            EXPECT_EQ(e.errorCode(), c.code);
            EXPECT_EQ(e.what(), c.message);
            EXPECT_TRUE(e.file().ends_with(c.file)) << e.file();
        }
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
        // Undo throwing shows that the refused restore left no record behind.
        EXPECT_THROW(editor.undo(), txn::WriteRefused) << "an undo record was made";
    }
}

}  // namespace
