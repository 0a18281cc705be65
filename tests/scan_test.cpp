/*
 * Tests the disc scan through the editor fixture: each test builds a disc from title sets whose
 * playback times are BCD bytes, scans its folder, then checks the log lines, the chosen movie IFO
 * file, the count text, the eight enabled lists as a string of 0 and 1, and the item codes. The
 * longest title set becomes the movie. Failure tests expect the exact exception text and check
 * which state the failed scan kept.
 */
#include "editing/scan.h"

#include <filesystem>

#include "editing/conversions.h"
#include "editor_fixture.h"
#include "ifo/io_error.h"

namespace {

using fixtures::Disc;
using fixtures::Stream;
using fixtures::TitleSet;
using Lines = std::vector<std::string>;

// Hours and minutes are BCD bytes, so 0x01, 0x45 reads as 1 h 45 m.
TitleSet playing(std::uint8_t hours, std::uint8_t minutes, std::vector<Stream> streams = {}) {
    TitleSet ts;
    ts.hours = hours;
    ts.minutes = minutes;
    ts.streams = std::move(streams);
    return ts;
}

class Scan : public fixtures::EditorTest {
  protected:
    // Every scan's log begins with these three lines.
    Lines opening() const {
        return {"Стартую...", "Полный путь к выбранной папке:", folder.path()};
    }
    static Lines concat(Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Expects the scan to fail with `message`.
    void scanFails(const std::string& path, const std::string& message) {
        // A scan that returns adds a failure; any std::exception must carry exactly `message`.
        try {
            scan(path);
            ADD_FAILURE() << "the scan did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
};

// Times 0:05, 1:45 and 0:10 make set 02 the movie; its streams give items 1 for "ru", 0 for the
// unlabelled one and 2 for "en".
TEST_F(Scan, ChoosesTheLongestTitleSetAndLoadsItsStreams) {
    Disc disc;
    disc.titleSets = {playing(0x00, 0x05), playing(0x01, 0x45, {{"ru"}, {""}, {"en"}}),
                      playing(0x00, 0x10)};
    disc.titleSets[1].declaredStreams = 3;
    scanDisc(disc);

    EXPECT_EQ(
        state().log(),
        concat(opening(), {"Найдено 3 VTS сетов в этом DVD", "Длительность VTS set 01 = 00 ч, 05 м",
                           "Длительность VTS set 02 = 01 ч, 45 м",
                           "Длительность VTS set 03 = 00 ч, 10 м", "", "VTS сет с фильмом: 02"}));
    EXPECT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
    EXPECT_EQ(state().currentFolder(), folder.path());
    EXPECT_EQ(state().countText(), "3");
    EXPECT_EQ(enabledLists(), "11100000");
    EXPECT_EQ(items(), (std::vector<int>{1, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(state().scanComplete());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Scan, FindsUpperCaseNames) {
    Disc disc;
    disc.upperCase = true;
    disc.titleSets = {playing(0x02, 0x00, {{"en"}})};
    scanDisc(disc);
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
    EXPECT_EQ(items()[0], editing::kEnglish);
}

TEST_F(Scan, CountRuleOverridesCodesOnlyWhenTheCountTextChanges) {
    Disc disc;
    disc.titleSets = {playing(0x01, 0x00, {{"ru"}, {""}})};
    scanDisc(disc);
    EXPECT_EQ(enabledLists(), "11000000");

    // The field already holds "2": the rule does not run and the 0/0 stream stays disabled.
    scan(folder.path());
    EXPECT_EQ(enabledLists(), "10000000");
    EXPECT_EQ(items()[0], editing::kRussian);
}

TEST_F(Scan, StreamCodesAndCountsOutsideTheRule) {
    struct Case {
        std::vector<Stream> streams;
        std::uint8_t declared;
        const char* count;
        const char* lists;
    };
    // "RU" and "de" under a count of 2 enable both lists; a declared 12 over eight streams enables
    // only the streams with a code, so the unlabelled second and fifth stay off.
    const Case cases[] = {
        {{{"RU"}, {"de"}}, 2, "2", "11000000"},
        {{{"ru"}}, 0, "0", "00000000"},
        {{{"ru"}, {""}, {"en"}, {"de"}, {""}, {"xx"}, {"ru"}, {"en"}}, 12, "12", "10110111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Disc disc;
        disc.titleSets = {playing(0x01, 0x00, c.streams)};
        disc.titleSets[0].declaredStreams = c.declared;
        scanDisc(disc);
        EXPECT_EQ(state().countText(), c.count);
        EXPECT_EQ(enabledLists(), c.lists);
    }
    // Only the last case's items are checked: "de" and "xx" give 0, as the unlabelled streams do.
    EXPECT_EQ(items(), (std::vector<int>{1, 0, 2, 0, 0, 0, 1, 2}));
}

TEST_F(Scan, ReadsAtMostTwentyTitleSets) {
    // The declared count is logged as it stands, but only twenty sets are read.
    for (const int declared : {25, 255}) {
        Disc disc;
        for (int n = 1; n <= 20; ++n) {
            disc.titleSets.push_back(
                playing(0x00, static_cast<std::uint8_t>((n / 10) << 4 | n % 10)));
        }
        disc.titleSets[19].hours = 0x03;
        disc.declaredTitleSets = static_cast<std::uint8_t>(declared);
        scanDisc(disc);
        EXPECT_EQ(state().log()[3],
                  "Найдено " + std::to_string(declared) + " VTS сетов в этом DVD");
        EXPECT_EQ(state().log()[23], "Длительность VTS set 20 = 03 ч, 20 м");
        // Four opening lines, twenty duration lines, then the blank line and the movie line.
        EXPECT_EQ(state().log().size(), 4u + 20u + 2u);
        EXPECT_EQ(state().movieIfoFile(), "vts_20_0.ifo");
    }
}

TEST_F(Scan, NinetyNineHoursNinetyNineMinutesIsTheLongest) {
    // 0x99 is still valid BCD, so 99 h 99 m beats 2 h.
    scanDisc(fixtures::discWith({playing(0x02, 0x00), playing(0x99, 0x99, {{"ru"}})}));
    // Index 5 follows the three opening lines, the count line and set 01.
    EXPECT_EQ(state().log()[5], "Длительность VTS set 02 = 99 ч, 99 м");
    EXPECT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
}

// Sets 02 and 03 both last 1 h 45 m; the first of them is chosen, and the tie note comes before
// the movie line.
TEST_F(Scan, SecondsDoNotCountAndATiePicksTheFirstLongest) {
    Disc disc;
    disc.titleSets = {playing(0x00, 0x30), playing(0x01, 0x45, {{"en"}}), playing(0x01, 0x45)};
    scanDisc(disc);
    EXPECT_EQ(state().movieIfoFile(), "vts_02_0.ifo");
    const Lines& log = state().log();
    EXPECT_EQ(Lines(log.end() - 3, log.end()),
              (Lines{"", editing::kTieNote, "VTS сет с фильмом: 02"}));
    EXPECT_TRUE(state().scanComplete());
}

TEST_F(Scan, NoMovieWhenTheLongestTimeIsZero) {
    // A disc with no title sets and one whose times are all zero both end without a movie and with
    // every list off.
    for (const auto& titleSets :
         {std::vector<TitleSet>{}, {playing(0, 0, {{"ru"}}), playing(0, 0)}}) {
        Disc disc;
        disc.titleSets = titleSets;
        scanDisc(disc);
        const Lines& log = state().log();
        EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"", editing::kNoMovieFound}));
        EXPECT_EQ(state().movieIfoFile(), "");
        EXPECT_EQ(enabledLists(), "00000000");
        EXPECT_FALSE(state().scanComplete());
    }
}

// The failed scan restarts the log and clears the lists, and it moves the current folder, but it
// keeps the movie file of the previous scan.
TEST_F(Scan, FailureInANewFolderKeepsThePreviousMovie) {
    Disc disc;
    disc.titleSets = {playing(0x01, 0x00, {{"ru"}, {"en"}})};
    scanDisc(disc);
    fixtures::TempFolder empty;
    scanFails(empty.path(), "File not found");
    EXPECT_EQ(state().log(), (Lines{"Стартую...", "Полный путь к выбранной папке:", empty.path()}));
    EXPECT_EQ(enabledLists(), "00000000");
    EXPECT_EQ(state().currentFolder(), empty.path());
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
    EXPECT_FALSE(state().scanComplete());
}

TEST_F(Scan, FolderThatCannotBeEnteredLeavesTheCurrentFolder) {
    scanDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}})}));
    scanFails(folder.file("missing"), "File not found");
    EXPECT_EQ(state().currentFolder(), folder.path());
}

// 0x1A is not BCD: the duration line is logged raw before the conversion throws.
TEST_F(Scan, PlaybackTimeThatIsNotBcdStopsTheScan) {
    Disc disc;
    disc.titleSets = {playing(0x1A, 0x05)};
    writeDisc(disc, folder.path());
    scanFails(folder.path(), "'1A05' is not a valid integer value");
    EXPECT_EQ(state().log().back(), "Длительность VTS set 01 = 1A ч, 05 м");
    EXPECT_EQ(state().movieIfoFile(), "");
}

TEST_F(Scan, TruncatedTitleSetIsReadBeyondEnd) {
    Disc disc;
    disc.titleSets = {playing(0x01, 0x00)};
    // The IFO is rewritten cut short, so the read fails right after the title sets are counted.
    writeDisc(disc, folder.path());
    fixtures::Bytes vts = fixtures::vtsImage(disc.titleSets[0]);
    vts.resize(4109 + 8);  // P is 1: the minutes byte at 4117 is missing
    fixtures::writeFile(folder.file("vts_01_0.ifo"), vts);
    scanFails(folder.path(), "Read beyond end of file");
    EXPECT_EQ(state().log().back(), "Найдено 1 VTS сетов в этом DVD");
}

TEST_F(Scan, ReadOnlyDiscIsAccessDenied) {
    writeDisc(fixtures::discWith({playing(0x01, 0x00)}), folder.path());
    fixtures::ImmutableFile guard(folder.file("video_ts.ifo"));
    // Without an immutable flag the read-only case cannot be made.
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    scanFails(folder.path(), "File access denied");
}

// Cancelling zeroes the lists and items but keeps the log, the count text and the movie file.
TEST_F(Scan, CancelResetsOnlyTheLists) {
    scanDisc(fixtures::discWith({playing(0x01, 0x00, {{"ru"}, {"en"}})}));
    const Lines log = state().log();
    cancelScan();
    EXPECT_EQ(enabledLists(), "00000000");
    EXPECT_EQ(items(), std::vector<int>(8, 0));
    EXPECT_EQ(state().log(), log);
    EXPECT_EQ(state().countText(), "2");
    EXPECT_EQ(state().movieIfoFile(), "vts_01_0.ifo");
}

}  // namespace
