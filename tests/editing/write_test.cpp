/*
 * Checks that a write puts exactly the expected bytes into a title set's ifo, its bup,
 * video_ts.ifo and video_ts.bup, and that refused writes change none of them. The Write fixture
 * builds a disc, scans it, and remembers the edited title set's file stem, its attribute record in
 * the Video Manager, and a byte snapshot of the four files. Each test edits the editor state,
 * writes, then compares the files on disk with the snapshot patched through DiscFiles::title and
 * DiscFiles::manager, which set a change in a file and its backup at once. ProgramChains places
 * the program chain table at a chosen sector and can damage the title set files before the scan.
 */
#include "editing/write.h"

#include <filesystem>

#include "catalog/conversions.h"
#include "editing/disc_place.h"
#include "ifo/checked_bytes.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"

namespace {

using fixtures::Bytes;
using fixtures::Disc;
using fixtures::Stream;
using fixtures::TitleSet;

// The four files of a disc, as bytes.
struct DiscFiles {
    // One whole file per field as read from disk; the defaulted equality compares all four, so an
    // unexpected byte anywhere fails the comparison.
    Bytes vts, vtsBackup, vmg, vmgBackup;
    bool operator==(const DiscFiles&) const = default;

    // Sets bytes in the title set file and its backup.
    void title(std::uint64_t at, const Bytes& bytes) {
        // The same bytes go to the same position in the file and its backup, so each expected
        // change is stated once for both copies.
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
        disc = Disc{};
        for (int n = 1; n <= count; ++n) {
            // The other title sets have zero hours; a disc whose only title set has zero hours
            // yields no movie, so the scan settles on title set `movieNumber`.
            disc.titleSets.push_back(n == movieNumber ? movie(streams) : movie({{"de"}}, 0x00));
        }
        scanDisc(disc);
        // The first nine characters keep the stem with its dot, such as "vts_02_0.", so files()
        // only appends "ifo" or "bup".
        name = fixtures::vtsName(disc, movieNumber, false).substr(0, 9);
        record = fixtures::attributeRecord(disc, movieNumber);
        // The snapshot every refusal and every expectation is measured against; it must be retaken
        // whenever the disc or `name` changes.
        before = files();
    }

    DiscFiles files() const {
        // Rereads all four files on each call, so it always reflects the disc after the last
        // write.
        return {fixtures::readFile(folder.file(name + "ifo")),
                fixtures::readFile(folder.file(name + "bup")),
                fixtures::readFile(folder.file("video_ts.ifo")),
                fixtures::readFile(folder.file("video_ts.bup"))};
    }

    // The write is refused with `message` (naming `file` when given) and writes nothing.
    void expectRefused(const std::string& message,
                       const std::optional<std::string>& file = std::nullopt) {
        // The editor must already have scanned the disc `before` was taken from, or the comparison
        // means nothing.
        fixtures::expectError([&] { editor.write(); }, message, file);
        EXPECT_EQ(files(), before);
    }

    Disc disc;
    std::string name;
    std::uint64_t record = 0;
    DiscFiles before;
};

// The stream count N in the title set and in its copy, and the attribute entries beyond it
// cleared.
void expectCount(DiscFiles& expected, std::uint64_t record, int count) {
    // The Video Manager copy of title byte p sits at record + p - 248. Entries are 8 bytes and at
    // most eight, 64 bytes in all; for count 2 the count byte becomes 2 and 48 bytes from
    // record+284 and from title byte 532 are zeroed.
    expected.manager(record + 267, {static_cast<std::uint8_t>(count)});
    expected.manager(record + 268 + 8 * count, zeros(64 - 8 * count));
    expected.title(515, {static_cast<std::uint8_t>(count)});
    expected.title(516 + 8 * count, zeros(64 - 8 * count));
}

TEST_F(Write, StoresWhatTheListsSay) {
    struct Case {
        const char* what;
        std::vector<Stream> streams;
        int movie, titleSets;
        std::function<void(editing::EditorState&)> edit;
        std::function<void(DiscFiles&, std::uint64_t record)> expect;
    };
    const Case cases[] = {
        {"languages and count, removed streams cleared",
         {{"de"}, {""}, {"fr"}},
         2,
         3,
         [](auto& s) {
             s.setCountText("2");
             s.selectCode(1, "en");
             s.selectCode(2, "ru");
         },
         [](DiscFiles& e, std::uint64_t r) {
             // Stream 3 is dropped; codes sit two bytes into each entry, so stream 1's is at
             // record+270 and title byte 518, stream 2's eight bytes later.
             expectCount(e, r, 2);
             e.manager(r + 270, kEn);
             e.manager(r + 278, kRu);
             e.title(518, kEn);
             e.title(526, kRu);
             e.title(4112 + 12 + 4, zeros(12));  // the chain's control entries 3 … 8
         }},
        {"all eight streams keep every attribute but their codes",
         std::vector<Stream>(8, Stream{"de"}), 2, 3,
         [](auto& s) {
             s.selectCode(3, "ru");
             s.selectCode(8, "en");
         },
         [](DiscFiles& e, std::uint64_t r) {
             // With count 8, expectCount clears an empty range, so only the count byte and the two
             // codes can differ.
             expectCount(e, r, 8);
             e.manager(r + 270 + 16, kRu);
             e.manager(r + 270 + 56, kEn);
             e.title(518 + 16, kRu);
             e.title(518 + 56, kEn);
         }},
        {"a list at Не задан writes only the count",
         {{"ru", 0x00}},
         2,
         3,
         [](auto& s) { s.selectCode(1, ""); },
         [](DiscFiles& e, std::uint64_t r) { expectCount(e, r, 1); }},
        {"language-type bits set only where they say no language",
         {{"", 0x40}, {"de", 0xC4}},
         2,
         3,
         [](auto& s) {
             s.setCountText("2");
             s.selectCode(1, "ru");
             s.selectCode(2, "en");
         },
         [](DiscFiles& e, std::uint64_t r) {
             expectCount(e, r, 2);
             // Only stream 1's first entry byte changes, from 0x40 to 0x44; stream 2's 0xC4 stays
             // as it was.
             e.manager(r + 268, {0x44});
             e.manager(r + 270, kRu);
             e.manager(r + 278, kEn);
             e.title(516, {0x44});
             e.title(518, kRu);
             e.title(526, kEn);
         }},
        {"the tenth title set uses its own record and backup",
         {{"de"}},
         10,
         12,
         [](auto& s) { s.selectCode(1, "ja"); },
         [](DiscFiles& e, std::uint64_t r) {
             // The record position comes from the fixture for title set 10, and the stem is
             // "vts_10_0.", so the same offsets apply to a two-digit title set.
             expectCount(e, r, 1);
             e.manager(r + 270, {'j', 'a'});
             e.title(518, {'j', 'a'});
         }},
        {"a purpose is written where it changed",
         {{"de"}, {"fr"}},
         2,
         3,
         [](auto& s) { s.selectPurpose(2, 3); },
         [](DiscFiles& e, std::uint64_t r) {
             expectCount(e, r, 2);
             e.manager(r + 270, {'d', 'e'});
             e.manager(r + 278, {'f', 'r'});
             // The purpose byte is the sixth of an entry: stream 2's entry starts at record+276
             // and title byte 524.
             e.manager(r + 281, {3});
             e.title(529, {3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.streams, c.movie, c.titleSets);
        c.edit(state());
        editor.write();
        DiscFiles expected = before;
        c.expect(expected, record);
        EXPECT_EQ(files(), expected);

        // The same selections again change nothing more.
        editor.write();
        EXPECT_EQ(files(), expected);
    }
}

// The shortest record libdvdread accepts (356 bytes) ends after the first subpicture entry;
// the write keeps inside it and leaves the next title set's record as it was.
TEST_F(Write, SubtitlesStayInsideAShortAttributeRecord) {
    // Two title sets with a 356-byte attribute record: its Video Manager copy ends exactly after
    // title set 1's first subpicture entry, which runs from title byte 0x256 to 0x25C.
    TitleSet first = movie({{"en"}});
    first.subtitles = {{"de"}};
    disc = Disc{};
    disc.titleSets = {first, movie({{"fr"}}, 0x00)};
    disc.recordSize = 356;
    scanDisc(disc);
    name = fixtures::vtsName(disc, 1, false).substr(0, 9);
    record = fixtures::attributeRecord(disc, 1);
    before = files();

    state().selectSubtitleCode(1, "ja");
    editor.write();
    DiscFiles expected = before;
    // Subtitle 1's code at 0x258; with one subtitle the entries after it, 0x25C up to 0x316 (31
    // entries of 6 bytes), are cleared.
    expected.title(0x258, {'j', 'a'});
    expected.title(0x25C, zeros(0x316 - 0x25C));  // the builder's background past the count
    // Only the code fits the short record: 8 + 0x258 - 256 lies inside its 356 bytes, the cleared
    // range does not.
    expected.manager(record + 8 + 0x258 - 256, {'j', 'a'});
    EXPECT_EQ(files(), expected);
}

TEST_F(Write, WritesTheTitleSetTheUserChose) {
    load({{"de"}, {"fr"}}, 2, 3);
    // load chose title set 2, so the stem, record and snapshot are taken again for title set 1,
    // while title set 2's file is kept aside to show it stays untouched.
    editor.selectTitleSet(1);
    name = "vts_01_0.";
    record = fixtures::attributeRecord(disc, 1);
    before = files();
    const Bytes movieBefore = fixtures::readFile(folder.file("vts_02_0.ifo"));
    state().selectCode(1, "it");
    editor.write();

    DiscFiles expected = before;
    expectCount(expected, record, 1);
    expected.manager(record + 270, {'i', 't'});
    expected.title(518, {'i', 't'});
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(fixtures::readFile(folder.file("vts_02_0.ifo")), movieBefore);
}

// Title sets 1 and 2 of one scan in one write: the bytes of the two single writes one after
// another, undone in one step; a plan refused for either writes neither.
TEST_F(Write, SeveralTitleSetsAreWrittenWholeOrNotAtAll) {
    load({{"de"}, {"fr"}}, 2, 3);
    const fixtures::FolderFiles pristine = fixtures::readFolder(folder.path());
    state().selectCode(1, "it");
    // A copy of title set 2's edited state is kept before the editor moves to title set 1, so both
    // can go to one writeChanges call.
    editing::EditorState second = state();
    editor.selectTitleSet(1);
    state().selectCode(1, "es");
    editing::EditorState first = state();

    // Refused while the second title set is planned, after the first.
    second.setSubtitleCountText("40");
    fixtures::expectError(
        [&] {
            editing::writeChanges({&first, &second});
        },
        editing::kRefuseSubtitleCount);
    EXPECT_EQ(fixtures::readFolder(folder.path()), pristine);

    // Restoring the scanned subtitle count makes the second plan valid again.
    second.setSubtitleCountText(state().subtitleCountText());
    EXPECT_TRUE(editing::writeChanges({&first, &second}));
    const fixtures::FolderFiles together = fixtures::readFolder(folder.path());
    // After the joint write both states refer to the same disc, and repeating the write finds
    // nothing to do.
    EXPECT_EQ(first.disc(), second.disc());
    EXPECT_FALSE(editing::writeChanges({&first, &second}));

    // One undo takes back both title sets; redoing them as two single writes must give the same
    // bytes as the joint write.
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(fixtures::readFolder(folder.path()), pristine);
    editor.selectTitleSet(1);
    state().selectCode(1, "es");
    editor.write();
    editor.selectTitleSet(2);
    state().selectCode(1, "it");
    editor.write();
    EXPECT_EQ(fixtures::readFolder(folder.path()), together);
}

TEST_F(Write, RefusesStatesThatDoNotDescribeTheTitleSet) {
    // Nothing has been scanned yet, so the write is refused with no file to compare.
    EXPECT_THROW(editor.write(), txn::WriteRefused);  // nothing scanned yet

    load({{"de"}, {"fr"}});
    cancelScan();
    expectRefused(editing::kRefuseLists + "2");

    scan(folder.path());
    // Counts 0, 9 and 12 are refused; 9 and 12 exceed the eight attribute entries.
    for (const char* count : {"0", "9", "12"}) {
        state().setCountText(count);
        expectRefused(editing::kRefuseCount);
    }
    // An empty count fails the integer parse before any other rule.
    state().setCountText("");
    expectRefused("'' is not a valid integer value");

    // The count rule did not run: only list 1 carries a code.
    state().setCountText("2");
    state().setListEnabled(2, false);
    expectRefused(editing::kRefuseLists + "2");

    // More streams than the title set declares or plays.
    state().setCountText("3");
    expectRefused(editing::kRefuseBeyondPlayed + "2", "vts_02_0.ifo");
}

TEST_F(Write, NoStreamsBeyondWhatTheTitleSetPlays) {
    load({}, 2, 3);
    // A movie without streams scans with count 0, and even count 1 is refused, naming 0.
    EXPECT_EQ(state().countText(), "0");
    state().setCountText("1");
    expectRefused(editing::kRefuseBeyondPlayed + "0", "vts_02_0.ifo");
}

TEST_F(Write, RefusesAfterAScanThatFailedOrFoundNoMovie) {
    load({{"de"}});
    fixtures::TempFolder empty;
    // The failed scan throws, yet the later refusal must still be "no movie" and the original
    // folder keeps its bytes.
    EXPECT_THROW(scan(empty.path()), ifo::IoError);
    state().setCountText("1");
    state().setListEnabled(1, true);
    expectRefused(editing::kRefuseNoMovie);

    fixtures::TempFolder silent;
    // A disc whose only title set has zero hours scans without error but leaves no movie file.
    fixtures::writeDisc(fixtures::discWith({movie({{"de"}}, 0x00)}), silent.path());
    scan(silent.path());
    EXPECT_EQ(state().movieIfoFile(), "");
    expectRefused(editing::kRefuseNoMovie);
}

TEST_F(Write, MissingFilesStopBeforeAnyByteIsWritten) {
    load({{"de"}});
    // Each of the four files is moved away in turn and moved back, so every case starts from the
    // whole disc; the error names the upper-case file name.
    for (const char* gone : {"vts_02_0.ifo", "vts_02_0.bup", "video_ts.ifo", "video_ts.bup"}) {
        SCOPED_TRACE(gone);
        const std::string path = folder.file(gone);
        std::filesystem::rename(path, folder.file("away"));
        fixtures::expectError<ifo::IoError>([&] { editor.write(); }, "File not found",
                                            fixtures::upperCase(gone));
        std::filesystem::rename(folder.file("away"), path);
        EXPECT_EQ(files(), before);
    }
}

TEST_F(Write, DamagedTablesAreRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void(Bytes&, std::uint64_t record, std::uint64_t pointer)> damage;
    };
    // Writes `value` big-endian, most significant byte first, into the four VMG bytes at
    // `pointer`.
    const auto offset = [](std::uint32_t value) {
        return [value](Bytes& vmg, std::uint64_t, std::uint64_t pointer) {
            for (int i = 0; i < 4; ++i)
                vmg[pointer + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        };
    };
    const Case cases[] = {
        {"record beyond the end", "video_ts.ifo", offset(0x00100000u)},
        {"record beyond 2 GiB", "video_ts.ifo", offset(0x7FFFFFF0u)},
        {"the largest offset", "video_ts.ifo", offset(0xFFFFFFFFu)},
        {"table short of the title set", "video_ts.ifo",
         [](Bytes& vmg, std::uint64_t, std::uint64_t pointer) { vmg[pointer - 12 + 1] = 1; }},
        {"VMG ends in the search pointer", "video_ts.ifo",
         [](Bytes& vmg, std::uint64_t, std::uint64_t pointer) { vmg.resize(pointer + 2); }},
        {"shorter VMG backup", "video_ts.bup",
         [](Bytes& bup, std::uint64_t record, std::uint64_t) { bup.resize(record + 300); }},
        {"shorter title set backup", "vts_02_0.bup",
         [](Bytes& bup, std::uint64_t, std::uint64_t) { bup.resize(530); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three title sets, the second the movie, written afresh each case so one case's damage
        // does not reach the next.
        disc = fixtures::discWith({movie({{"de"}}, 0x00), movie({{"de"}, {"fr"}}), movie({})});
        fixtures::writeDisc(disc, folder.path());
        Bytes bytes = fixtures::readFile(folder.file(c.file));
        // The damage gets title set 2's attribute record and the VMG position 2048 + 12.
        c.damage(bytes, fixtures::attributeRecord(disc, 2), 2048 + 4 * 2 + 4);
        fixtures::writeFile(folder.file(c.file), bytes);
        scan(folder.path());
        name = "vts_02_0.";
        // The snapshot is taken after the damage and the scan, so a refusal is checked against the
        // damaged bytes.
        before = files();
        state().setCountText("1");
        // A missing title set entry has its own message; a damaged title set backup is already
        // flagged by the scan; every other case points outside its file.
        const std::string message =
            std::string(c.what) == "table short of the title set"
                ? "Таблица атрибутов VMG_VTS_ATRT не содержит этого VTS сета"
            : c.file == "vts_02_0.bup"
                // Found unsound by the scan already, which reads every backup whole.
                ? editing::kRefuseBackup + ifo::kPointsOutside
                : ifo::kPointsOutside;
        expectRefused(message, c.file);
    }
}

TEST_F(Write, UnwritableBackupStopsBeforeAnyByteIsWritten) {
    load({{"de"}});
    fixtures::ImmutableFile guard(folder.file("video_ts.bup"));
    // Filesystems without the immutable flag cannot make the backup unwritable, so the test is
    // skipped there.
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    expectRefused("File access denied", "video_ts.bup");
}

// A title set whose 16-bit count says no audio, though its first entry and its chains'
// controls hold bytes (as extras on real discs do): the write of its subtitles keeps every
// byte of the audio as it is, in the title set and in the Video Manager.
TEST_F(Write, ATitleSetWithoutAudioWritesItsSubtitlesAndNoAudioByte) {
    TitleSet silent = movie({{"de"}});
    // The stream entry stays in the file while the declared count is 0, so no audio list is
    // enabled.
    silent.declaredStreams = 0;
    silent.subtitles = {{"de"}, {"fr"}, {"it"}};
    disc = fixtures::discWith({silent});
    scanDisc(disc);
    name = "vts_01_0.";
    record = fixtures::attributeRecord(disc, 1);
    before = files();
    EXPECT_EQ(state().countText(), "0");
    EXPECT_EQ(enabledLists(), "00000000");

    state().selectSubtitleCode(1, "ja");
    state().selectSubtitlePurpose(2, 9);
    state().setSubtitleCountText("2");
    editor.write();

    const auto entry = [](int k) { return ifo::vtsSubpictureEntry(k); };
    // Each title set change has a twin in the Video Manager record at mirror + at: 0x254 carries
    // the 16-bit subtitle count, now 2, and entry 3 onward (30 entries of 6 bytes) is cleared.
    const std::uint64_t mirror = record + 8 - 256;  // byte p of the title set file in the record
    DiscFiles expected = before;
    for (const auto& [at, bytes] :
         std::vector<std::pair<std::uint64_t, Bytes>>{{0x254, {0, 2}},
                                                      {entry(1) + 2, {'j', 'a'}},
                                                      {entry(2) + 5, {9}},
                                                      {entry(3), zeros(6 * 30)}}) {
        expected.title(at, bytes);
        expected.manager(mirror + at, bytes);
    }
    // Subtitle stream 3 leaves every program chain's subpicture control table.
    for (const std::uint64_t chain : fixtures::chainPositions(silent)) {
        // Subpicture control entries are 4 bytes from chain offset 0x1C; count 2 clears the 30
        // entries from the third one on.
        expected.title(chain + 0x1C + 8, zeros(4 * 30));
    }
    EXPECT_EQ(files(), expected);

    // A count stated for it is checked as before: one chain plays stream 1, none stream 2.
    scan(folder.path());
    before = files();
    state().setCountText("2");
    expectRefused(editing::kRefuseBeyondPlayed + "1", "vts_01_0.ifo");
}

// On a copy without title set 2, title set 3 is written exactly as on the whole disc, and no
// other file changes.
TEST_F(Write, APartialCopyWritesThePresentTitleSets) {
    load({{"de"}, {"fr"}}, 3, 3);
    fixtures::TempFolder whole;
    fixtures::writeDisc(disc, whole.path());
    for (const bool backup : {false, true}) {
        // Both the ifo and the bup of title set 2 are removed, leaving a copy with title sets 1
        // and 3.
        std::filesystem::remove(folder.file(fixtures::vtsName(disc, 2, backup)));
    }
    const auto edit = [this](const std::string& path) {
        scan(path);
        state().setCountText("1");
        state().selectCode(1, "ru");
        editor.write();
    };
    edit(whole.path());
    const fixtures::FolderFiles written = fixtures::readFolder(whole.path());
    // The partial folder is read before its edit and then given the whole disc's written versions
    // of the four edited files; every other file must stay as read.
    fixtures::FolderFiles expected = fixtures::readFolder(folder.path());
    edit(folder.path());
    EXPECT_EQ(state().titleSet(), 3);
    for (const std::string file :
         {"vts_03_0.ifo", "vts_03_0.bup", "video_ts.ifo", "video_ts.bup"}) {
        expected[file] = written.at(file);
    }
    EXPECT_EQ(fixtures::readFolder(folder.path()), expected);
}

TEST_F(Write, ThePlanWritesNothing) {
    load({{"de"}, {"fr"}});
    state().setCountText("1");
    state().selectCode(1, "ru");
    const DiscFiles contents = files();
    editing::WriteInput input;
    // planWrite works on the bytes given here, not on the files; the pointers refer to `contents`,
    // which outlives the call.
    input.contents = {&contents.vts, &contents.vtsBackup, &contents.vmg, &contents.vmgBackup};
    const std::vector<txn::Patch> patches = editing::planWrite(state(), input);
    EXPECT_FALSE(patches.empty());
    EXPECT_EQ(files(), before);
}

// Program chains laid out by the builder: at sector `sector`, each chain 236 bytes long.
std::uint64_t chainAt(std::uint32_t sector, int chains, int i) {
    // The chain table's 8-byte header and 8 bytes per chain precede the chains; chainAt(3, 3, 0)
    // is 6144 + 8 + 24 = 6176.
    return sector * 2048 + 8 + 8 * chains + 236 * i;
}

class ProgramChains : public Write {
  protected:
    // A movie whose program chain table lies at `sector`, damaged by `damage` before the scan.
    void loadChains(
        std::uint32_t sector, int chains, const std::function<void(Bytes&)>& damage = [](Bytes&) {},
        std::size_t streams = 3) {
        std::vector<Stream> list = {{"de"}, {"fr"}, {"it"}, {"es"}, {"pt"}, {"nl"}, {"sv"}, {"fi"}};
        // Keeps the first `streams` codes of eight.
        list.resize(streams);
        TitleSet ts = movie(list);
        ts.programChains = chains;
        ts.pgcitSector = sector;
        disc.titleSets = {ts};
        fixtures::writeDisc(disc, folder.path());
        // The ifo and its backup get the same damage, so the scan finds them alike; loadChains
        // does not scan, each test scans itself.
        for (const char* file : {"vts_01_0.ifo", "vts_01_0.bup"}) {
            Bytes vts = fixtures::readFile(folder.file(file));
            damage(vts);
            fixtures::writeFile(folder.file(file), vts);
        }
        name = "vts_01_0.";
        record = fixtures::attributeRecord(disc, 1);
        before = files();
    }
};

TEST_F(ProgramChains, RemovedStreamsLeaveEveryChainOfTheTable) {
    loadChains(3, 3);
    scan(folder.path());
    state().setCountText("1");
    editor.write();

    DiscFiles expected = before;
    expectCount(expected, record, 1);
    // Count 1 clears audio control entries 2 to 8, 14 bytes from offset 14, in each of the three
    // chains.
    for (int i = 0; i < 3; ++i) expected.title(chainAt(3, 3, i) + 14, zeros(14));
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, AllEightStreamsTouchNoChain) {
    // Eight streams keep count 8, so no chain's control entries are cleared.
    loadChains(
        2, 2, [](Bytes&) {}, 8);
    scan(folder.path());
    state().selectCode(2, "ru");
    editor.write();
    DiscFiles expected = before;
    expectCount(expected, record, 8);
    expected.manager(record + 278, kRu);
    expected.title(526, kRu);
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, TableOutsideTheFileIsRefusedByTheScan) {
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
        loadChains(3, 2, [&](Bytes& vts) {
            std::copy(damage.bytes.begin(), damage.bytes.end(),
                      vts.begin() + static_cast<long>(damage.at));
        });
        // The disc's only title set: nothing is left to scan.
        fixtures::expectError([&] { scan(folder.path()); },
                              editing::kNoReadableTitleSet + "vts_01_0.ifo" +
                                  editing::kUnreadableReason + ifo::kPointsOutside,
                              "vts_01_0.ifo");
        EXPECT_EQ(files(), before);
        // loadChains adds its title set to `disc`, so it is emptied before the next case.
        disc = Disc{};
    }
}

TEST_F(ProgramChains, ChainOverItsOwnTableIsReadAsTheDiscHoldsIt) {
    // Chain 1 at the table's start: clearing its entries overwrites chain 2's pointer, which
    // must still lead to chain 2.
    const std::uint64_t table = 3 * 2048;
    loadChains(3, 2, [&](Bytes& vts) {
        std::fill(vts.begin() + table + 12, vts.begin() + table + 16, 0);
    });
    scan(folder.path());
    state().setCountText("2");
    editor.write();

    DiscFiles expected = before;
    expectCount(expected, record, 2);
    // Chain 1 now starts at the table, so its entries 3 to 8 overwrite table bytes 16 to 28, chain
    // 2's pointer included; chain 2 is still cleared at its own position, as the disc held it
    // before the write.
    expected.title(table + 16, zeros(12));
    expected.title(chainAt(3, 2, 1) + 16, zeros(12));
    EXPECT_EQ(files(), expected);
}

TEST_F(ProgramChains, ShorterBackupIsRefused) {
    loadChains(3, 2, [](Bytes&) {});
    // The backup now ends 20 bytes into chain 2, inside the range a count of 2 would clear, and
    // the scan reads this shorter file.
    before.vtsBackup.resize(chainAt(3, 2, 1) + 20);
    fixtures::writeFile(folder.file("vts_01_0.bup"), before.vtsBackup);
    scan(folder.path());
    state().setCountText("2");
    expectRefused(editing::kRefuseBackup + ifo::kPointsOutside, "vts_01_0.bup");
}

}  // namespace

namespace {

TEST_F(Write, TwoSpellingsOfOneNameAreRefusedNamingBoth) {
    load({{"de"}, {"fr"}});
    // Readers may take either copy; the write cannot know which one players will read.
    fixtures::writeFile(folder.file("VTS_02_0.BUP"), before.vtsBackup);
    scan(folder.path());
    state().setCountText("1");
    // The refusal names both spellings, and the extra copy keeps its bytes.
    expectRefused(editing::kRefuseTwoSpellings + "VTS_02_0.BUP и vts_02_0.bup", "VTS_02_0.BUP");
    EXPECT_EQ(fixtures::readFile(folder.file("VTS_02_0.BUP")), before.vtsBackup);
}

}  // namespace
