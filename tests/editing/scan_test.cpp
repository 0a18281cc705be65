/*
 * Drives the editor's disc scan through the EditorTest fixture and compares its log, chosen title
 * set, count field, stream lists and warnings with what each disc should give. Title sets are
 * built by playing, from one BCD playback time, or by chains, from program chains. A disc is
 * either scanned at once by scanDisc, or written with writeDisc, altered on disk and then scanned
 * with scan. The cases cover choosing the movie, partial and damaged copies, a folder swapped
 * while it is scanned, and failures that must keep or clear earlier state.
 */
#include "editing/scan.h"

#include <filesystem>

#include "catalog/conversions.h"
#include "editing/disc_place.h"
#include "ifo/checked_bytes.h"
#include "ifo/io_error.h"
#include "support/editor_fixture.h"
#include "support/expect_error.h"
#include "txn/storage.h"

namespace {

using fixtures::Chain;
using fixtures::Disc;
using fixtures::Stream;
using fixtures::TitleSet;
using Codes = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Hours and minutes are BCD bytes: 0x01, 0x45 logs as 01 and 45, and a byte such as 0x1A stops the
// scan as no integer.
TitleSet playing(std::uint8_t hours, std::uint8_t minutes, std::vector<Stream> streams = {}) {
    TitleSet ts;
    ts.hours = hours;
    ts.minutes = minutes;
    ts.streams = std::move(streams);
    return ts;
}

// Each Chain is given as hours, minutes, optionally seconds, and a flag that is false for a chain
// that is no title's entry, as the cases below write them.
TitleSet chains(std::vector<Chain> list, std::vector<Stream> streams = {}) {
    TitleSet ts;
    ts.chains = std::move(list);
    ts.streams = std::move(streams);
    return ts;
}

class Scan : public fixtures::EditorTest {
  protected:
    // The three lines every scan logs first, the last being the folder that is scanned.
    Lines opening() const {
        return {"Стартую...", "Полный путь к выбранной папке:", folder.path()};
    }
    static Lines concat(Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The log's last lines: the choice.
    Lines closing(std::size_t lines) {
        const Lines& log = state().log();
        // Callers ask for no more lines than the log holds; a larger count would start the range
        // before the log's beginning.
        return Lines(log.end() - static_cast<long>(lines), log.end());
    }
};

TEST_F(Scan, ChoosesTheLongestTitleSetAndLoadsItsStreams) {
    Disc disc;
    disc.titleSets = {playing(0x00, 0x05), playing(0x01, 0x45, {{"ru"}, {""}, {"en"}}),
                      playing(0x00, 0x10)};
    // Three declared streams give the count 3 and enable the first three lists; the empty second
    // code stays an empty entry.
    disc.titleSets[1].declaredStreams = 3;
    scanDisc(disc);

    EXPECT_EQ(
        state().log(),
        concat(opening(), {"Найдено 3 VTS сетов в этом DVD", "Длительность VTS set 01 = 00 ч, 05 м",
                           "Длительность VTS set 02 = 01 ч, 45 м",
                           "Длительность VTS set 03 = 00 ч, 10 м", "", "VTS сет с фильмом: 02"}));
    EXPECT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
    EXPECT_EQ(state().titleSet(), 2);
    EXPECT_EQ(state().currentFolder(), folder.path());
    EXPECT_EQ(state().countText(), "3");
    EXPECT_EQ(enabledLists(), "11100000");
    EXPECT_EQ(codes(), (Codes{"ru", "", "en", "", "", "", "", ""}));
    EXPECT_TRUE(state().scanComplete());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Scan, FindsUpperCaseNames) {
    Disc disc;
    disc.upperCase = true;
    disc.titleSets = {playing(0x02, 0x00, {{"en"}})};
    scanDisc(disc);
    // Even when the disc spells its files in upper case, the reported information file name is
    // lower case.
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
    EXPECT_EQ(codes()[0], "en");
}

TEST_F(Scan, TheCountRuleRunsAfterEveryScan) {
    Disc disc;
    disc.titleSets = {playing(0x01, 0x00, {{"ru"}, {""}})};
    scanDisc(disc);
    EXPECT_EQ(enabledLists(), "11000000");
    // The field already holds "2"; the rule runs all the same.
    scan(folder.path());
    EXPECT_EQ(enabledLists(), "11000000");
    // The first list still shows the disc's code after the second scan.
    EXPECT_EQ(codes()[0], "ru");
}

TEST_F(Scan, StreamCodesAndCountsOutsideTheRule) {
    struct Case {
        std::vector<Stream> streams;
        std::uint16_t declared;
        const char* count;
        const char* lists;
        Codes shown;
        const char* firstRead;  // the first stream's code as the disc holds it
    };
    // Counts the rule does not cover: 0 with a stream present disables every list and reads no
    // code, and 12, above the eight lists, enables each list whose stream has a code, so ru,
    // empty, en, de, empty, xx, ru, en gives 10110111.
    const Case cases[] = {
        // An upper-case code is no language the lists know: an enabled list at "Не задан".
        {{{"RU"}, {"de"}}, 2, "2", "11000000", {"", "de", "", "", "", "", "", ""}, "RU"},
        {{{"ru"}}, 0, "0", "00000000", Codes(8, ""), ""},
        {{{"ru"}, {""}, {"en"}, {"de"}, {""}, {"xx"}, {"ru"}, {"en"}},
         12,
         "12",
         "10110111",
         {"ru", "", "en", "de", "", "xx", "ru", "en"},
         "ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Disc disc;
        disc.titleSets = {playing(0x01, 0x00, c.streams)};
        disc.titleSets[0].declaredStreams = c.declared;
        scanDisc(disc);
        EXPECT_EQ(state().countText(), c.count);
        EXPECT_EQ(enabledLists(), c.lists);
        EXPECT_EQ(codes(), c.shown);
        // readCode keeps the code as the disc holds it, so RU survives here although its list
        // shows empty.
        EXPECT_EQ(state().list(1).readCode, c.firstRead);
    }
}

TEST_F(Scan, FollowsThePointersToEveryTitlesEntryChain) {
    struct Case {
        const char* what;
        std::vector<TitleSet> titleSets;
        int movie;
        Lines closing;
    };
    TitleSet spilled = playing(0x00, 0x08, {{"en"}});
    spilled.pgcitSector = 3;  // a chapter table longer than one sector
    // Case by case: set 01's three-hour second chain beats set 02's single hour; a 40-minute later
    // chain beats 30 minutes; a five-hour chain that is no entry is ignored, so 30 minutes beats
    // 10; seconds 0x50 beat 0x10 at 1:05; 20 seconds beat 10; and sets 02 and 03, both at 1:45:10,
    // log the tie note and the earlier one is taken.
    const Case cases[] = {
        {"table at sector 3", {playing(0x00, 0x06), spilled}, 2, {"VTS сет с фильмом: 02"}},
        {"intro chain before the movie",
         {chains({{0x00, 0x00, 0x10}, {0x03, 0x00, 0x00}}), playing(0x01, 0x00)},
         1,
         {"VTS сет с фильмом: 01"}},
        {"a later chain is the longest title",
         {playing(0x00, 0x30), chains({{0x00, 0x10}, {0x00, 0x40}})},
         2,
         {"VTS сет с фильмом: 02"}},
        {"a chain that is no title's entry does not count",
         {playing(0x00, 0x30), chains({{0x00, 0x10}, {0x05, 0x00, 0x00, false}})},
         1,
         {"VTS сет с фильмом: 01"}},
        {"seconds decide within a minute",
         {chains({{0x01, 0x05, 0x10}}), chains({{0x01, 0x05, 0x50}})},
         2,
         {"VTS сет с фильмом: 02"}},
        {"titles all under a minute",
         {chains({{0x00, 0x00, 0x10}}), chains({{0x00, 0x00, 0x20}})},
         2,
         {"VTS сет с фильмом: 02"}},
        {"a tie in full goes to the first",
         {playing(0x00, 0x30), chains({{0x01, 0x45, 0x10}}), chains({{0x01, 0x45, 0x10}})},
         2,
         {editing::kTieNote, "VTS сет с фильмом: 02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanDisc(fixtures::discWith(c.titleSets));
        EXPECT_EQ(state().titleSet(), c.movie);
        // closing compares as many trailing log lines as the case lists, two for the tie.
        EXPECT_EQ(closing(c.closing.size()), c.closing);
        EXPECT_TRUE(state().scanComplete());
    }
}

TEST_F(Scan, LogsTheLongestTitlesHoursAndMinutes) {
    scanDisc(fixtures::discWith({chains({{0x00, 0x10}, {0x02, 0x05, 0x59}, {0x01, 0x59}})}));
    // Index 4 follows the three opening lines and the count line; the log keeps the hours and
    // minutes of the 2:05:59 chain and drops the seconds that timeText still shows.
    EXPECT_EQ(state().log()[4], "Длительность VTS set 01 = 02 ч, 05 м");
    EXPECT_EQ(editing::timeText(state().disc()->titleSets[0].longest), "2:05:59");
}

TEST_F(Scan, ReadsUpToNinetyNineTitleSets) {
    struct Case {
        int titleSets;
        std::uint16_t declared;
        int read;
    };
    // With 255 declared the count line repeats 255, but only 99 duration lines follow; the log is
    // three opening lines, the count line, one line per set read, the blank line and the choice.
    for (const Case& c : {Case{22, 22, 22}, Case{99, 255, 99}}) {
        SCOPED_TRACE(c.titleSets);
        Disc disc;
        for (int n = 1; n <= c.titleSets; ++n) disc.titleSets.push_back(playing(0x00, 0x01));
        // The last set runs three hours, so it is the one chosen.
        disc.titleSets.back().hours = 0x03;
        disc.declaredTitleSets = c.declared;
        scanDisc(disc);
        EXPECT_EQ(state().log()[3],
                  "Найдено " + std::to_string(c.declared) + " VTS сетов в этом DVD");
        EXPECT_EQ(state().log().size(), 4u + static_cast<std::size_t>(c.read) + 2u);
        EXPECT_EQ(state().titleSet(), c.titleSets);
    }
}

TEST_F(Scan, NinetyNineHoursNinetyNineMinutesIsTheLongest) {
    // 0x99 in both bytes is the largest BCD time and still wins; index 5 is set 02's duration
    // line, and 99 minutes is taken as it stands.
    scanDisc(fixtures::discWith({playing(0x02, 0x00), playing(0x99, 0x99, {{"ru"}})}));
    EXPECT_EQ(state().log()[5], "Длительность VTS set 02 = 99 ч, 99 м");
    EXPECT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
}

TEST_F(Scan, NoMovieWhenTheLongestTimeIsZero) {
    // An empty title set list and sets all of zero length both end with a blank line and the
    // no-movie note, leaving no movie file, no list enabled and the scan incomplete.
    for (const auto& titleSets :
         {std::vector<TitleSet>{}, {playing(0, 0, {{"ru"}}), playing(0, 0)}}) {
        Disc disc;
        disc.titleSets = titleSets;
        scanDisc(disc);
        EXPECT_EQ(closing(2), (Lines{"", editing::kNoMovieFound}));
        EXPECT_EQ(state().movieIfoFile(), "");
        EXPECT_EQ(enabledLists(), "00000000");
        EXPECT_FALSE(state().scanComplete());
    }
}

TEST_F(Scan, AnyTitleSetMayBeChosenInPlaceOfTheMovie) {
    Disc disc;
    disc.titleSets = {playing(0x00, 0x20, {{"de"}, {"fr"}}), playing(0x01, 0x45, {{"ru"}})};
    disc.titleSets[0].subtitles = {{"it"}};
    scanDisc(disc);
    EXPECT_EQ(state().titleSet(), 2);
    // Set 02 has one stream, so one list is enabled.
    EXPECT_EQ(enabledLists(), "10000000");

    // Choosing set 01 by hand loads its two streams and its subtitle in place of the movie's.
    editor.selectTitleSet(1);
    EXPECT_EQ(state().titleSet(), 1);
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
    EXPECT_EQ(state().countText(), "2");
    EXPECT_EQ(enabledLists(), "11000000");
    EXPECT_EQ(codes(), (Codes{"de", "fr", "", "", "", "", "", ""}));
    EXPECT_EQ(state().subtitleCountText(), "1");
    EXPECT_EQ(state().subtitle(1).code, "it");
    EXPECT_TRUE(state().subtitle(1).available);

    // An unknown number is refused with the number unpadded, 3 rather than 03.
    fixtures::expectError<ifo::Error>([&] { editor.selectTitleSet(3); },
                                      editing::kNoSuchTitleSet + "3");
}

// A copy of part of a disc: the title sets whose files were deleted are skipped, each with a
// warning of its own, and the movie is chosen among the others.
TEST_F(Scan, PartialCopySkipsTheAbsentTitleSets) {
    Disc disc = fixtures::discWith({playing(0x00, 0x05, {{"de"}}), playing(0x03, 0x00, {{"fr"}}),
                                    playing(0x01, 0x45, {{"ru"}, {"en"}})});
    writeDisc(disc, folder.path());
    for (const bool backup : {false, true}) {
        // Both the information file and its backup go, so set 02 has no files at all.
        std::filesystem::remove(folder.file(fixtures::vtsName(disc, 2, backup)));
    }
    scan(folder.path());

    EXPECT_EQ(
        state().log(),
        concat(opening(), {"Найдено 3 VTS сетов в этом DVD", "Длительность VTS set 01 = 00 ч, 05 м",
                           "VTS set 02: файлов нет, пропущен",
                           "Длительность VTS set 03 = 01 ч, 45 м", "", "VTS сет с фильмом: 03"}));
    EXPECT_EQ(state().warnings(), (Lines{"VTS set 02: файлов нет, пропущен"}));
    EXPECT_EQ(state().titleSet(), 3);
    EXPECT_EQ(codes()[1], "en");
    EXPECT_TRUE(state().scanComplete());
    // Looked up by number, the absent set is not there; the others are, numbered as declared.
    ASSERT_EQ(state().disc()->titleSets.size(), 3u);
    // The list keeps an entry for the absent set, marked not present, while titleSet looks up by
    // number, giving nullptr for 2 and the entry numbered 3 for 3.
    EXPECT_FALSE(state().disc()->titleSets[1].present);
    EXPECT_EQ(state().disc()->titleSet(2), nullptr);
    EXPECT_EQ(state().disc()->titleSet(3)->number, 3);
    // Selecting the absent set names it zero-padded and points at its information file in upper
    // case.
    fixtures::expectError<ifo::Error>([&] { editor.selectTitleSet(2); },
                                      editing::kTitleSetAbsent + "02", "VTS_02_0.IFO");
    editor.selectTitleSet(1);
    EXPECT_EQ(codes()[0], "de");

    // The next scan of a whole disc starts with no warning.
    writeDisc(disc, folder.path());
    // The rewritten disc has set 02 again, and its three hours win.
    scan(folder.path());
    EXPECT_TRUE(state().warnings().empty());
    EXPECT_EQ(state().titleSet(), 2);
}

TEST_F(Scan, NoTitleSetPresentIsRefusedNamingTheFilesLookedFor) {
    struct Case {
        int titleSets;
        std::string names;
    };
    // Two names are joined by a comma; five shrink to the first and the last joined by an
    // ellipsis. Only VIDEO_TS.IFO is written, so the error names the folder.
    for (const Case& c :
         {Case{2, "VTS_01_0.IFO, VTS_02_0.IFO"}, Case{5, "VTS_01_0.IFO … VTS_05_0.IFO"}}) {
        SCOPED_TRACE(c.titleSets);
        fixtures::TempFolder empty;
        Disc disc;
        for (int n = 1; n <= c.titleSets; ++n) disc.titleSets.push_back(playing(0x01, 0x00));
        fixtures::writeFile(empty.file("VIDEO_TS.IFO"), fixtures::vmgImage(disc));
        fixtures::expectError<ifo::Error>([&] { scan(empty.path()); },
                                          editing::kNoTitleSetFiles + c.names, empty.path());
        EXPECT_FALSE(state().scanComplete());
        EXPECT_EQ(state().movieIfoFile(), "");
    }
}

TEST_F(Scan, TheDiscsOwnFolderLeadsToItsVideoTsFolder) {
    const std::string inner = folder.file("Video_TS");
    std::filesystem::create_directory(inner);
    fixtures::writeDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}})}), inner);
    // A folder holding a mixed-case Video_TS folder is entered: the log's third line and the
    // current folder are the inner path.
    scan(folder.path());
    EXPECT_EQ(state().log()[2], inner);
    EXPECT_EQ(state().currentFolder(), inner);
    EXPECT_EQ(state().titleSet(), 1);
}

// Puts another disc at the folder's path once the scan has opened it: the files it then reads
// must be those of the folder it listed.
class SwappedAfterOpening : public txn::Storage {
  public:
    SwappedAfterOpening(std::string path, std::string other) : path_(path), other_(other) {}
    // Opens the folder first and swaps the discs only afterwards, once and only for the watched
    // path, so the returned handle refers to the directory that was listed, now renamed aside,
    // while the path names the other disc.
    std::unique_ptr<txn::Folder> folder(const std::string& path, bool make) override {
        std::unique_ptr<txn::Folder> opened = txn::posixStorage().folder(path, make);
        if (path == path_ && !swapped_) {
            swapped_ = true;
            std::filesystem::rename(path_, path_ + ".listed");
            std::filesystem::rename(other_, path_);
        }
        return opened;
    }

  private:
    std::string path_, other_;
    bool swapped_ = false;
};

TEST_F(Scan, ReadsTheFolderItListedWhenThePathIsGivenToAnother) {
    const std::string disc = folder.file("disc"), other = folder.file("other");
    std::filesystem::create_directory(disc);
    std::filesystem::create_directory(other);
    fixtures::writeDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}})}), disc);
    fixtures::writeDisc(fixtures::discWith({playing(0x01, 0x00, {{"en"}, {"de"}})}), other);
    SwappedAfterOpening storage(disc, other);
    // The editor's storage goes through the swapping wrapper, so the scan's folder opening swaps
    // the discs.
    state().useStorage(storage, folder.file("state"));
    scan(disc);
    EXPECT_TRUE(state().scanComplete());
    // Only ru shows, the code of the disc that was listed, not en and de of the disc now at the
    // path.
    EXPECT_EQ(codes(), (Codes{"ru", "", "", "", "", "", "", ""}));
}

TEST_F(Scan, RefusesFilesThatAreNoInformationFilesOrPointOutside) {
    struct Case {
        const char* what;
        std::function<void(Disc&)> damage;
        std::function<void()> afterWriting;
        std::string message;
        std::string file;
    };
    // Cuts a written file to its first size bytes, in place.
    const auto truncate = [this](const std::string& name, std::size_t size) {
        fixtures::Bytes bytes = fixtures::readFile(folder.file(name));
        bytes.resize(size);
        fixtures::writeFile(folder.file(name), bytes);
    };
    const Case cases[] = {
        {"wrong VMG identifier", [](Disc& d) { d.identifier = "DVDVIDEO-VTS"; }, [] {},
         "Файл не является информационным файлом DVD: нет метки DVDVIDEO-VMG", "video_ts.ifo"},
        // Damaged backups too: a sound one is read in place of its file. A title set's damage
        // skips the title set alone (AnUnreadableTitleSetIsSkippedAndTheOthersWritten).
        {"VMG shorter than its header", [](Disc&) {},
         [&] {
             // The VMG and its backup are both cut to 40 bytes, so neither can serve and the scan
             // fails pointing outside.
             truncate("video_ts.ifo", 40);
             truncate("video_ts.bup", 40);
         },
         ifo::kPointsOutside, "video_ts.ifo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disc disc = fixtures::discWith({playing(0x01, 0x00), playing(0x02, 0x00)});
        c.damage(disc);
        writeDisc(disc, folder.path());
        c.afterWriting();
        // Each failure names its message and file and leaves no movie chosen.
        fixtures::expectError([&] { scan(folder.path()); }, c.message, c.file);
        EXPECT_EQ(state().movieIfoFile(), "");
    }
}

// A title set that neither its information file nor its backup can give is skipped as players
// skip it, with a warning naming the file; the movie is chosen among the others and written
// byte for byte as on the whole disc, the damaged set's files left as they are.
TEST_F(Scan, AnUnreadableTitleSetIsSkippedAndTheOthersWritten) {
    Disc disc = fixtures::discWith({playing(0x01, 0x00, {{"ru"}, {"en"}}), playing(0x02, 0x00)});
    const std::string ifoName = fixtures::vtsName(disc, 2, false);
    const std::string bupName = fixtures::vtsName(disc, 2, true);
    // The edit writes one stream, coded fr, for the selected set.
    const auto edit = [&] {
        state().setCountText("1");
        state().selectCode(1, "fr");
        editor.write();
    };
    writeDisc(disc, folder.path());
    scan(folder.path());
    // On the whole disc set 02's two hours would win; selecting set 01 makes this write match the
    // ones below, where set 01 is chosen because set 02 is skipped.
    editor.selectTitleSet(1);
    edit();
    // whole holds the folder after the edit was written on the undamaged disc.
    const fixtures::FolderFiles whole = fixtures::readFolder(folder.path());

    const auto cut = [&](const std::string& name) {
        fixtures::Bytes bytes = fixtures::readFile(folder.file(name));
        bytes.resize(1000);
        fixtures::writeFile(folder.file(name), bytes);
    };
    const auto garbage = [&](const std::string& name) {
        // 6144 bytes of 0xAA, three sectors carrying no identifier.
        fixtures::writeFile(folder.file(name), fixtures::Bytes(6144, 0xAA));
    };
    const std::string notIfo = "Файл не является информационным файлом DVD: нет метки DVDVIDEO-VTS";
    const std::string noBackup = "VTS set 02: файл " + ifoName + " повреждён, резервной копии нет";
    const std::string both =
        "VTS set 02: файл " + ifoName + " и его резервная копия " + bupName + " повреждены";
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string line;
        std::string reason;
    };
    // The reason given is the information file's: in the last case the garbage file's missing
    // identifier is reported, not the cut backup's reason.
    const Case cases[] = {
        {"cut to 1000 bytes, no backup",
         [&] {
             cut(ifoName);
             std::filesystem::remove(folder.file(bupName));
         },
         noBackup, ifo::kPointsOutside},
        {"both cut to 1000 bytes",
         [&] {
             cut(ifoName);
             cut(bupName);
         },
         both, ifo::kPointsOutside},
        {"both garbage",
         [&] {
             garbage(ifoName);
             garbage(bupName);
         },
         both, notIfo},
        {"garbage, backup cut",
         [&] {
             garbage(ifoName);
             cut(bupName);
         },
         both, notIfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh folder, since the previous case's edit changed its files.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directory(folder.path());
        writeDisc(disc, folder.path());
        c.damage();
        const fixtures::FolderFiles before = fixtures::readFolder(folder.path());
        scan(folder.path());

        // The warning line adds the skip note and the reason to the case's line.
        const std::string line = c.line + ", пропущен. Причина: " + c.reason;
        EXPECT_EQ(state().warnings(), (Lines{line}));
        EXPECT_EQ(closing(4), (Lines{"Длительность VTS set 01 = 01 ч, 00 м", line, "",
                                     "VTS сет с фильмом: 01"}));
        EXPECT_TRUE(state().scanComplete());
        EXPECT_EQ(state().titleSet(), 1);
        EXPECT_EQ(state().disc()->titleSet(2), nullptr);
        // The skipped set keeps its place in the list with a longest rank of 0 and is not found by
        // number.
        EXPECT_EQ(state().disc()->titleSets[1].longestRank, 0u);
        fixtures::expectError<ifo::Error>([&] { editor.selectTitleSet(2); },
                                          "VTS сет 02" + editing::kTitleSetUnreadable + c.reason,
                                          ifoName);

        edit();
        // The write must equal the whole disc's except for set 02's files, which stay as damaged;
        // where the backup was removed it stays absent.
        fixtures::FolderFiles expected = whole;
        expected[ifoName] = before.at(ifoName);
        if (before.contains(bupName)) {
            expected[bupName] = before.at(bupName);
        } else {
            expected.erase(bupName);
        }
        EXPECT_EQ(fixtures::readFolder(folder.path()), expected);
    }

    // With no title set left, the scan is refused, naming the damaged files.
    Disc single = fixtures::discWith({playing(0x01, 0x00, {{"ru"}})});
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    writeDisc(single, folder.path());
    // Garbage with no backup leaves the only set unreadable, so the scan is refused naming its
    // file and the reason.
    garbage(fixtures::vtsName(single, 1, false));
    std::filesystem::remove(folder.file(fixtures::vtsName(single, 1, true)));
    fixtures::expectError<ifo::Error>([&] { scan(folder.path()); },
                                      editing::kNoReadableTitleSet +
                                          fixtures::vtsName(single, 1, false) +
                                          editing::kUnreadableReason + notIfo,
                                      fixtures::vtsName(single, 1, false));
    EXPECT_FALSE(state().scanComplete());
}

TEST_F(Scan, FailureInANewFolderKeepsThePreviousMovie) {
    Disc disc;
    disc.titleSets = {playing(0x01, 0x00, {{"ru"}, {"en"}})};
    scanDisc(disc);
    fixtures::TempFolder empty;
    // The empty folder has no VIDEO_TS.IFO, so the scan fails after logging only its opening
    // lines.
    fixtures::expectError([&] { scan(empty.path()); }, "File not found", "VIDEO_TS.IFO");
    EXPECT_EQ(state().log(), (Lines{"Стартую...", "Полный путь к выбранной папке:", empty.path()}));
    EXPECT_EQ(enabledLists(), "00000000");
    // The current folder moves to the failed one and the lists close, but the previous movie file
    // stays.
    EXPECT_EQ(state().currentFolder(), empty.path());
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
    EXPECT_FALSE(state().scanComplete());
}

TEST_F(Scan, FolderThatCannotBeEnteredLeavesTheCurrentFolder) {
    scanDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}})}));
    // A folder that cannot be entered fails before the current folder changes, unlike the empty
    // folder above.
    fixtures::expectError([&] { scan(folder.file("missing")); }, "File not found", "missing");
    EXPECT_EQ(state().currentFolder(), folder.path());
}

TEST_F(Scan, PlaybackTimeThatIsNotBcdStopsTheScan) {
    // Hours 0x1A are not BCD: the duration line is logged with the raw digits before 1A05 fails to
    // convert.
    writeDisc(fixtures::discWith({playing(0x1A, 0x05)}), folder.path());
    fixtures::expectError([&] { scan(folder.path()); }, "'1A05' is not a valid integer value",
                          "vts_01_0.ifo");
    EXPECT_EQ(state().log().back(), "Длительность VTS set 01 = 1A ч, 05 м");
    EXPECT_EQ(state().movieIfoFile(), "");
}

// A disc that cannot be changed is still read whole; only its write is refused, with the
// advice to copy it.
TEST_F(Scan, AnImmutableDiscIsReadAndItsWriteRefusedWithTheAdvice) {
    writeDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}, {"en"}})}), folder.path());
    const auto files = fixtures::readFolder(folder.path());
    fixtures::ImmutableFile guard(folder.file("video_ts.ifo"));
    // Where the file system offers no immutable flag the test is skipped rather than failed.
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    scan(folder.path());
    EXPECT_EQ(codes(), (Codes{"ru", "en", "", "", "", "", "", ""}));
    state().selectCode(1, "de");
    // The write is refused with the advice, naming the immutable file, and the folder stays byte
    // for byte as before.
    fixtures::expectError([&] { editor.write(); }, editing::kCopyReadOnlyDisc, "video_ts.ifo");
    EXPECT_EQ(fixtures::readFolder(folder.path()), files);
}

TEST_F(Scan, CancelResetsOnlyTheLists) {
    scanDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}, {"en"}})}));
    const Lines log = state().log();
    // Cancelling clears the lists and codes but leaves the log, the count text and the movie file.
    cancelScan();
    EXPECT_EQ(enabledLists(), "00000000");
    EXPECT_EQ(codes(), Codes(8, ""));
    EXPECT_EQ(state().log(), log);
    EXPECT_EQ(state().countText(), "2");
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
}

}  // namespace
