/*
 * Tests the editor's write step against discs built by the fixtures: each test loads and scans a
 * disc, changes the selections, calls editor.write() or PlannedWrite::prepare, and compares all
 * four files byte by byte with a DiscFiles snapshot taken before, patched only where a change is
 * expected. Each field appears twice, in the title set file and its backup, and again in
 * video_ts.ifo and its backup at `record` plus its title set offset minus 248. For example, the
 * count is at 515 and record + 267, and stream codes are at 518 and record + 270, one 8-byte slot
 * per stream. A refused write must leave every file as it was, and expectRefused checks this after
 * each message. ProgramChains moves the title set's chain table to a chosen sector, to check the
 * chain control entries that removing streams clears.
 */
#include "editing/write.h"

#include <filesystem>

#include "editing/conversions.h"
#include "editor_fixture.h"
#include "ifo/io_error.h"

namespace {

using fixtures::Bytes;
using fixtures::Disc;
using fixtures::Stream;
using fixtures::TitleSet;

// The four files of a disc, as bytes.
struct DiscFiles {
    // Same order as files() reads them, so a snapshot and a fresh read compare field by field.
    Bytes vts, vtsBackup, vmg, vmgBackup;
    // Compares all four byte vectors, so a stray byte in any file fails the test.
    bool operator==(const DiscFiles&) const = default;

    // Sets bytes in the title set file and its backup.
    void title(std::uint64_t at, const Bytes& bytes) {
        // Callers must keep at + bytes.size() within the vector; the cast only makes the offset
        // usable in iterator arithmetic.
        std::copy(bytes.begin(), bytes.end(), vts.begin() + static_cast<long>(at));
        std::copy(bytes.begin(), bytes.end(), vtsBackup.begin() + static_cast<long>(at));
    }
    // Sets bytes in video_ts.ifo and video_ts.bup.
    void manager(std::uint64_t at, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), vmg.begin() + static_cast<long>(at));
        std::copy(bytes.begin(), bytes.end(), vmgBackup.begin() + static_cast<long>(at));
    }
};

const Bytes kRu = {'r', 'u'};
const Bytes kEn = {'e', 'n'};

Bytes zeros(std::size_t count) { return Bytes(count, 0); }

// Title sets other than the movie get hours 0x00; the silent-disc test shows that a disc with only
// such a title set yields no movie.
TitleSet movie(std::vector<Stream> streams, std::uint8_t hours = 0x02) {
    TitleSet ts;
    ts.hours = hours;
    ts.streams = std::move(streams);
    return ts;
}

class Write : public fixtures::EditorTest {
  protected:
    // A disc whose movie is title set `movieNumber` of `count`.
    void load(std::vector<Stream> streams, int movieNumber = 2, int count = 3) {
        for (int n = 1; n <= count; ++n) {
            disc.titleSets.push_back(n == movieNumber ? movie(streams) : movie({{"de"}}, 0x00));
        }
        scanDisc(disc);
        // Keeps the nine characters such as "vts_02_0.", so files() can append "ifo" or "bup".
        name = fixtures::vtsName(disc, movieNumber, false).substr(0, 9);
        record = fixtures::attributeRecord(disc, movieNumber);
        // The snapshot is taken after the scan, so every later comparison is against the scanned
        // files.
        before = files();
    }

    DiscFiles files() const {
        return {fixtures::readFile(folder.file(name + "ifo")),
                fixtures::readFile(folder.file(name + "bup")),
                fixtures::readFile(folder.file("video_ts.ifo")),
                fixtures::readFile(folder.file("video_ts.bup"))};
    }

    // Accepts any std::exception and compares its text exactly; the files are compared even when
    // the write wrongly returns.
    void expectRefused(const std::string& message) {
        try {
            editor.write();
            ADD_FAILURE() << "the write ran";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(files(), before);
    }

    Disc disc;
    std::string name;
    std::uint64_t record = 0;
    DiscFiles before;
};

TEST_F(Write, StoresLanguagesAndCountAndClearsRemovedStreams) {
    load({{"de"}, {""}, {"fr"}});
    state().setCountText("2");
    state().selectItem(1, editing::kEnglish);
    state().selectItem(2, editing::kRussian);
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {2});
    expected.manager(record + 270, kEn);
    expected.manager(record + 278, kRu);
    // A count of 2 clears slots 3 to 8: 6 × 8 = 48 bytes from record + 268 + 16.
    expected.manager(record + 284, zeros(48));
    expected.title(515, {2});
    expected.title(518, kEn);
    expected.title(526, kRu);
    expected.title(532, zeros(48));
    expected.title(4112 + 12 + 4, zeros(12));  // the chain's control entries 3 … 8
    EXPECT_EQ(files(), expected);

    // Writing the same selections again changes nothing more.
    editor.write();
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, AllEightStreamsKeepEveryAttributeButTheirCodes) {
    // Slot k's code sits at 518 + 8 × (k − 1), so stream 3 is at 534 and stream 8 at 574.
    load({{"de"}, {"de"}, {"de"}, {"de"}, {"de"}, {"de"}, {"de"}, {"de"}});
    state().selectItem(3, editing::kRussian);
    state().selectItem(8, editing::kEnglish);
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {8});
    expected.manager(record + 270 + 16, kRu);
    expected.manager(record + 270 + 56, kEn);
    expected.title(515, {8});
    expected.title(518 + 16, kRu);
    expected.title(518 + 56, kEn);
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, ListAtNotSetWritesOnlyTheCount) {
    load({{"ru", 0x00}});
    // kNotSet leaves the "ru" code and its type byte as they were; only the count is written and
    // the seven unused slots, 56 bytes from 524, are cleared.
    state().selectItem(1, editing::kNotSet);
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {1});
    expected.manager(record + 276, zeros(56));
    expected.title(515, {1});
    expected.title(524, zeros(56));
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, LanguageTypeBitsAreSetOnlyWhereTheySayNoLanguage) {
    // 0x40 | 0x00: bits 3-2 are 00; 0xC4 already says 01 and keeps every bit.
    load({{"", 0x40}, {"de", 0xC4}});
    state().selectItem(1, editing::kRussian);
    state().selectItem(2, editing::kEnglish);
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {2});
    // 0x40 gains bits 3-2 = 01 and becomes 0x44; stream 2's 0xC4 already has them and keeps every
    // bit.
    expected.manager(record + 268, {0x44});
    expected.manager(record + 270, kRu);
    expected.manager(record + 278, kEn);
    expected.manager(record + 284, zeros(48));
    expected.title(515, {2});
    expected.title(516, {0x44});
    expected.title(518, kRu);
    expected.title(526, kEn);
    expected.title(532, zeros(48));
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, TenthTitleSetUsesItsOwnRecordAndBackup) {
    // Movie 10 of 12 checks a two-digit name, "vts_10_0.", and the tenth record in the manager
    // file.
    load({{"de"}}, 10, 12);
    EXPECT_EQ(state().movieIfoFile(), "vts_10_0.ifo");
    state().selectItem(1, editing::kRussian);
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {1});
    expected.manager(record + 270, kRu);
    expected.manager(record + 276, zeros(56));
    expected.title(515, {1});
    expected.title(518, kRu);
    expected.title(524, zeros(56));
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, RefusesStatesThatDoNotDescribeTheTitleSet) {
    EXPECT_THROW(editor.write(), editing::WriteRefused);  // nothing scanned yet

    load({{"de"}, {"fr"}});
    // After a cancelled scan the write is refused with the lists message ending in "2".
    cancelScan();
    expectRefused(editing::kRefuseLists + "2");

    scan(folder.path());
    // 0 and 9 fall just outside the accepted range, whose ends 1 and 8 pass in other tests.
    for (const char* count : {"0", "9", "12"}) {
        state().setCountText(count);
        expectRefused(editing::kRefuseCount);
    }
    state().setCountText("");
    // Empty text fails to parse, and the parser's own message comes through unchanged.
    expectRefused("'' is not a valid integer value");

    // The count rule did not run: only list 1 carries a code.
    state().setCountText("2");
    state().setListEnabled(2, false);
    expectRefused(editing::kRefuseLists + "2");
}

TEST_F(Write, RefusesAfterAScanThatFailedOrFoundNoMovie) {
    load({{"de"}});
    fixtures::TempFolder empty;
    EXPECT_THROW(scan(empty.path()), ifo::IoError);
    state().setCountText("1");
    state().setListEnabled(1, true);
    // A failed scan leaves no movie, even though the count and the list are set afterwards.
    expectRefused(editing::kRefuseNoMovie);

    fixtures::TempFolder silent;
    fixtures::writeDisc(fixtures::discWith({movie({{"de"}}, 0x00)}), silent.path());
    scan(silent.path());
    // The only title set has hours 0x00, so the scan chooses no movie file.
    EXPECT_EQ(state().movieIfoFile(), "");
    expectRefused(editing::kRefuseNoMovie);
}

TEST_F(Write, MissingOrShortFilesStopBeforeAnyByteIsWritten) {
    load({{"de"}});
    // Names are for title set 2, the default movieNumber; each file is renamed away and back, and
    // no other file may change while one is absent.
    for (const char* gone : {"vts_02_0.ifo", "vts_02_0.bup", "video_ts.ifo", "video_ts.bup"}) {
        SCOPED_TRACE(gone);
        const std::string path = folder.file(gone);
        std::filesystem::rename(path, path + ".away");
        try {
            editor.write();
            ADD_FAILURE() << "the write ran";
        } catch (const ifo::IoError& e) {
            EXPECT_STREQ(e.what(), "File not found");
        }
        std::filesystem::rename(path + ".away", path);
        EXPECT_EQ(files(), before);
    }

    // video_ts.ifo ends inside the search pointer of title set 2.
    Bytes shortVmg = before.vmg;
    // The pointer takes bytes 12 to 15 of the sector, so a file ending at byte 14 cuts it after
    // two bytes.
    shortVmg.resize(disc.attributeSector * 2048 + 4 * 2 + 6);
    fixtures::writeFile(folder.file("video_ts.ifo"), shortVmg);
    // The snapshot takes the truncated file, so the comparison checks that the write left it
    // alone.
    before.vmg = shortVmg;
    expectRefused("Read beyond end of file");
}

TEST_F(Write, FilesThatChangedSinceTheScan) {
    load({{"de"}, {"fr"}});
    state().setCountText("1");
    // Truncated: the attribute table now ends inside the file's last bytes.
    before.vts.resize(530);
    fixtures::writeFile(folder.file("vts_02_0.ifo"), before.vts);
    expectRefused(editing::kRefuseDamaged + folder.file("vts_02_0.ifo"));

    // Gone, with its folder.
    std::filesystem::remove_all(folder.path());
    EXPECT_THROW(
        {
            try {
                editor.write();
            } catch (const ifo::IoError& e) {
                EXPECT_STREQ(e.what(), "File not found");
                // Rethrows after checking the text, so EXPECT_THROW still sees the IoError.
                throw;
            }
        },
        ifo::IoError);
}

TEST_F(Write, DamagedAttributeTableIsRefused) {
    load({{"de"}});
    // The manager's 4-byte pointer for title set 2, 12 bytes into the attribute sector, as in the
    // short-file test above.
    const std::uint64_t pointer = disc.attributeSector * 2048 + 4 * 2 + 4;
    const std::pair<std::uint32_t, const char*> offsets[] = {
        {static_cast<std::uint32_t>(before.vmg.size()), "beyond the end"},
        {0x7FFFFFF0u, "beyond 2 GiB"},
        {0xFFFFFFFFu, "the largest offset"},
    };
    for (const auto& [offset, what] : offsets) {
        SCOPED_TRACE(what);
        Bytes vmg = before.vmg;
        // Big-endian: byte i takes bits 31 − 8i down to 24 − 8i, so 0x7FFFFFF0 is stored as 7F FF
        // FF F0.
        for (int i = 0; i < 4; ++i)
            vmg[pointer + i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
        fixtures::writeFile(folder.file("video_ts.ifo"), vmg);
        before.vmg = vmg;
        expectRefused(editing::kRefuseDamaged + folder.file("video_ts.ifo"));
    }
}

TEST_F(Write, ShorterBackupIsRefused) {
    load({{"de"}});
    // video_ts.bup ends inside the copied attributes that the write clears.
    before.vmgBackup.resize(record + 300);
    // For one stream the write clears record + 276 to record + 331, so a file ending at record +
    // 300 cuts that range.
    fixtures::writeFile(folder.file("video_ts.bup"), before.vmgBackup);
    expectRefused(editing::kRefuseDamaged + folder.file("video_ts.bup"));
}

TEST_F(Write, UnwritableBackupStopsBeforeAnyByteIsWritten) {
    load({{"de"}});
    fixtures::ImmutableFile guard(folder.file("video_ts.bup"));
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    // Nothing may change, although the plan's first patch goes to video_ts.ifo, so the backup's
    // access is checked before any byte is written.
    expectRefused("File access denied");
}

TEST_F(Write, PlanRecordsTheStepsInTheirOrder) {
    load({{"de"}, {"fr"}});
    state().setCountText("1");
    state().selectItem(1, editing::kRussian);
    // Preparing only builds the list; the last check shows that no file changed.
    const auto plan = editing::PlannedWrite::prepare(state());
    using editing::kTitleSet, editing::kTitleSetBackup, editing::kVmg, editing::kVmgBackup;
    // Counts go first, then codes one byte per patch, the title set file before the manager file,
    // each followed by its backup.
    std::vector<editing::Patch> expected = {
        {kVmg, record + 267, {1}},         {kVmgBackup, record + 267, {1}},
        {kTitleSet, 518, {'r'}},           {kTitleSet, 519, {'u'}},
        {kTitleSetBackup, 518, {'r'}},     {kTitleSetBackup, 519, {'u'}},
        {kVmg, record + 270, {'r'}},       {kVmg, record + 271, {'u'}},
        {kVmgBackup, record + 270, {'r'}}, {kVmgBackup, record + 271, {'u'}},
    };
    // k = 2 gives record + 276 with 56 bytes and k = 8 gives record + 324 with 8 bytes: each run
    // starts at slot k and ends at record + 331.
    for (int k = 2; k <= 8; ++k) {
        const std::uint64_t at = record + 268 + 8 * (k - 1);
        expected.push_back({kVmg, at, zeros(8 * (9 - k))});
        expected.push_back({kVmgBackup, at, zeros(8 * (9 - k))});
    }
    expected.push_back({kTitleSet, 515, {1}});
    expected.push_back({kTitleSetBackup, 515, {1}});
    // In the title set file the 56 cleared bytes, 524 to 579, come as single-byte patches.
    for (std::uint64_t p = 524; p < 580; ++p) {
        expected.push_back({kTitleSet, p, {0}});
        expected.push_back({kTitleSetBackup, p, {0}});
    }
    // With a count of 1, chain control entries 2 to 8 are cleared, 14 bytes from 4112 + 14; 4112
    // is chainAt(2, 1, 0).
    expected.push_back({kTitleSet, 4112 + 14, zeros(14)});
    expected.push_back({kTitleSetBackup, 4112 + 14, zeros(14)});
    EXPECT_EQ(plan.patches(), expected);
    EXPECT_EQ(files(), before);
}

// Program chains laid out by the builder: at sector `sector`, each chain 236 bytes long.
std::uint64_t chainAt(std::uint32_t sector, int chains, int i) {
    // For example, chainAt(3, 2, 1) = 6144 + 8 + 16 + 236 = 6404.
    return sector * 2048 + 8 + 8 * chains + 236 * i;
}

class ProgramChains : public Write {
  protected:
    // A movie whose program chain table lies at `sector`; the scan still finds its playback
    // time where it looks for it, in sector 2.
    void loadChains(std::uint32_t sector, int chains) {
        TitleSet ts = movie({{"de"}, {"fr"}, {"it"}});
        ts.programChains = chains;
        ts.pgcitSector = sector;
        // Replaces the title sets, so the movie is always vts_01.
        disc.titleSets = {ts};
        fixtures::writeDisc(disc, folder.path());
        for (const char* name : {"vts_01_0.ifo", "vts_01_0.bup"}) {
            Bytes vts = fixtures::readFile(folder.file(name));
            // Both the file and its backup get the same sector-2 bytes the comment above refers
            // to, so the scan still picks this title set.
            vts[4097] = 0;
            vts[4108] = 0x02;
            vts[4109] = 0x00;
            fixtures::writeFile(folder.file(name), vts);
        }
        scan(folder.path());
        ASSERT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
        name = "vts_01_0.";
        record = fixtures::attributeRecord(disc, 1);
        before = files();
    }
};

TEST_F(ProgramChains, RemovedStreamsLeaveEveryChainOfTheTable) {
    loadChains(3, 3);
    state().setCountText("1");
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {1});
    expected.manager(record + 276, zeros(56));
    expected.title(515, {1});
    expected.title(524, zeros(56));
    // Every chain of the table is cleared from entry 2; the first starts at chainAt(3, 3, 0) + 14
    // = 6190.
    for (int i = 0; i < 3; ++i) expected.title(chainAt(3, 3, i) + 14, zeros(14));
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, AllEightStreamsTouchNoChain) {
    loadChains(2, 2);
    // Eight streams leave no slot to clear, so only the two count bytes change.
    state().setCountText("8");
    editor.write();
    DiscFiles expected = before;
    expected.manager(record + 267, {8});
    expected.title(515, {8});
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, TableOutsideTheFileIsRefused) {
    struct Damage {
        std::uint64_t at;
        Bytes bytes;
        const char* what;
    };
    const Damage damages[] = {
        {204, {0x00, 0x00, 0x01, 0x00}, "the table's sector"},
        {3 * 2048, {0xFF, 0xFF}, "the number of chains"},
        {3 * 2048 + 8 + 8 + 4, {0x00, 0x01, 0x00, 0x00}, "the second chain's offset"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        loadChains(3, 2);
        for (const char* file : {"vts_01_0.ifo", "vts_01_0.bup"}) {
            Bytes vts = fixtures::readFile(folder.file(file));
            std::copy(damage.bytes.begin(), damage.bytes.end(),
                      vts.begin() + static_cast<long>(damage.at));
            fixtures::writeFile(folder.file(file), vts);
        }
        before = files();
        // A count of 2 removes a stream, so the write must read the chains and meet the damage.
        state().setCountText("2");
        expectRefused(editing::kRefuseDamagedChains + folder.file("vts_01_0.ifo"));
        // Starts the next loadChains from an empty disc.
        disc = Disc{};
    }
}

TEST_F(ProgramChains, ChainOverItsOwnTableIsReadAsTheDiscHoldsIt) {
    // Chain 1 at the table's start: clearing its entries overwrites chain 2's pointer, which
    // must still lead to chain 2.
    loadChains(3, 2);
    const std::uint64_t table = 3 * 2048;
    for (const char* file : {"vts_01_0.ifo", "vts_01_0.bup"}) {
        Bytes vts = fixtures::readFile(folder.file(file));
        // Zeroing the first entry's offset field makes chain 1 begin at the table; clearing its
        // entries 3 to 8 (table + 16 to + 27) overwrites the second entry, whose offset at table +
        // 20 must be read first.
        std::fill(vts.begin() + table + 12, vts.begin() + table + 16, 0);
        fixtures::writeFile(folder.file(file), vts);
    }
    before = files();
    state().setCountText("2");
    editor.write();

    DiscFiles expected = before;
    expected.manager(record + 267, {2});
    expected.manager(record + 284, zeros(48));
    expected.title(515, {2});
    expected.title(532, zeros(48));
    expected.title(table + 16, zeros(12));
    // Chain 2 is still cleared where the unchanged files place it.
    expected.title(chainAt(3, 2, 1) + 16, zeros(12));
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, ShorterBackupIsRefused) {
    loadChains(3, 2);
    // 6404 + 20 = 6424 ends inside chain 2's cleared entries, 6420 to 6431.
    before.vtsBackup.resize(chainAt(3, 2, 1) + 20);
    fixtures::writeFile(folder.file("vts_01_0.bup"), before.vtsBackup);
    state().setCountText("2");
    expectRefused(editing::kRefuseDamagedChains + folder.file("vts_01_0.bup"));
}

}  // namespace
