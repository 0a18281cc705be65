/*
 * Runs the built command-line program on discs written by the test builder and checks its plain
 * and JSON output, its exit status and the bytes it leaves on disc. The fixture's disc has one
 * hour-long title set whose three audio streams are coded de, en and empty, with upper-case file
 * names. Most tests compare disc() before and after a run to show that a refused or failed run
 * changed nothing. Status 0 means success and 1 a failed or refused operation with the error
 * reported. Status 2 is a usage error, with the usage text on stderr and nothing on stdout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "catalog/languages.h"
#include "editing/count_rule.h"
#include "editing/error_text.h"
#include "editing/restore_backup.h"
#include "editing/scan.h"
#include "editing/write.h"
#include "editing/write_summary.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;
using fixtures::Disc;
using nlohmann::json;

using CliRun = fixtures::CommandResult;

class Cli : public ::testing::Test {
  protected:
    // With upperCase set the files are written as VTS_01_0.IFO and its neighbours, the names the
    // tests read back with folder.file.
    void SetUp() override {
        Disc disc;
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"de"}, {"en"}, {""}};
        disc.titleSets = {ts};
        disc.upperCase = true;
        fixtures::writeDisc(disc, folder.path());
    }

    // Runs trovik-cli with `args` (words without blanks).
    CliRun cli(const std::string& args) {
        // The arguments are joined without quoting, so any blank inside a path or value would
        // split it into separate words.
        return fixtures::runCommand(std::string(TROVIK_CLI) + " " + args);
    }

    // The bytes of title set one's files, compared before and after a run to show whether it
    // changed the disc.
    Bytes disc() const { return fixtures::titleSetOneFiles(folder.path()); }

    fixtures::TempFolder folder;
};

TEST_F(Cli, PrintsTheScanInTheProgramsTexts) {
    const CliRun run = cli(folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The scan is printed in Russian and starts with the full path of the chosen folder on a line
    // of its own.
    EXPECT_NE(run.out.find("Стартую...\nПолный путь к выбранной папке:\n" + folder.path() + "\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("VTS сет с фильмом: 01\n"), std::string::npos);
    EXPECT_NE(run.out.find("Аудио дорожка № 1, язык: Немецкий, на диске: de\n"), std::string::npos);
    EXPECT_NE(run.out.find("Аудио дорожка № 2, язык: Английский, на диске: en\n"),
              std::string::npos);
    // Stream 4 is listed too, with no stored code, shown as не задан and marked unavailable.
    EXPECT_NE(run.out.find("Аудио дорожка № 4, язык: Не задан, на диске: не задан (недоступна)\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Количество реальных звуковых дорожек в фильме: 3\n"),
              std::string::npos);
}

TEST_F(Cli, EditsAndWritesWithJsonReport) {
    const Bytes before = disc();
    const CliRun run =
        cli("--json " + folder.path() + " --count 2 --lang 1=ru --lang 2=none --write");
    EXPECT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["movieIfoFile"], "vts_01_0.ifo");
    EXPECT_EQ(report["count"], "2");
    EXPECT_EQ(report["written"], true);
    EXPECT_TRUE(report["error"].is_null());
    ASSERT_EQ(report["lists"].size(), 8u);
    // `from`: the stream's number as scanned; `vobStream`: the builder's chains play stream k
    // as the VOBs' stream k - 1.
    const auto list = [](bool enabled, json item, json code, json bytes, json chosen, int from) {
        // Expected JSON for one audio list. item is the catalogue index of the chosen code: 1 for
        // ru, and 0 where none or nothing was chosen.
        return json({{"enabled", enabled},
                     {"item", item},
                     {"code", code},
                     {"codeBytes", bytes},
                     {"chosenCode", chosen},
                     {"purpose", "unspecified"},
                     {"from", from},
                     {"vobStream", from - 1},
                     {"inVob", nullptr}});  // no --probe
    };
    EXPECT_EQ(report["lists"][0], list(true, 1, "de", "6465", "ru", 1));
    EXPECT_EQ(report["lists"][1], list(true, 0, "en", "656e", nullptr, 2));
    // Stream 3 is read (0/0), stream 4 lies beyond the count.
    EXPECT_EQ(report["lists"][2], list(false, 0, nullptr, "0000", nullptr, 3));
    // No chain plays stream 4.
    json beyond = list(false, 0, nullptr, nullptr, nullptr, 4);
    beyond["vobStream"] = nullptr;
    EXPECT_EQ(report["lists"][3], beyond);
    EXPECT_EQ(report["titleSet"], 1);
    // The builder's hours value 0x01 appears in the title-set table as the time 1:00:00.
    EXPECT_EQ(report["titleSets"],
              json::parse(R"([{"number": 1, "time": "1:00:00", "audioStreams": 3, "movie": true,
                         "present": true, "unreadable": null}])"));
    EXPECT_EQ(report["warnings"], json::array());
    EXPECT_EQ(report["subtitleCount"], "0");
    // Thirty-two subtitle entries are listed even with a subtitle count of 0.
    EXPECT_EQ(report["subtitles"].size(), 32u);
    EXPECT_EQ(report["undone"], false);
    EXPECT_EQ(report["changed"], true);
    // Warnings of the write, if any, follow its line.
    const auto& log = report["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "Записано: язык дорожки 1; число дорожек 2"),
              log.end())
        << log.dump();

    const Bytes vts = fixtures::readFile(folder.file("VTS_01_0.IFO"));
    // Fixed positions in the builder's VTS_01_0.IFO. Byte 515 holds 2 after --count 2. The codes
    // of the first two audio streams lie at 518 and 526, eight bytes apart, and the 48 bytes from
    // 532 are all zero after the write.
    EXPECT_EQ(vts[515], 2);
    EXPECT_EQ(vts[518], 'r');
    EXPECT_EQ(vts[519], 'u');
    EXPECT_EQ(vts[527], 'n');  // list 2 at "none" keeps its code
    EXPECT_EQ(Bytes(vts.begin() + 532, vts.begin() + 580), Bytes(48, 0));
    EXPECT_NE(disc(), before);

    // The same edits again: the disc holds them already.
    const Bytes written = disc();
    const CliRun again =
        cli("--json " + folder.path() + " --count 2 --lang 1=ru --lang 2=none --write");
    EXPECT_EQ(again.status, 0) << again.err;
    const json second = json::parse(again.out);
    EXPECT_EQ(second["written"], true);
    EXPECT_EQ(second["changed"], false);
    EXPECT_EQ(second["log"].back(), editing::kNothingWritten);
    EXPECT_EQ(disc(), written);
    // The plain output says that nothing was written and leaves out the usual line saying all
    // changes were written.
    const CliRun plain = cli(folder.path() + " --count 2 --lang 1=ru --write");
    EXPECT_NE(plain.out.find(editing::kNothingWritten + "\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("Все изменения записаны"), std::string::npos) << plain.out;
}

TEST_F(Cli, FailuresAndRefusalsExitOneAndChangeNothing) {
    const Bytes before = disc();
    const fixtures::TempFolder empty;
    struct Case {
        std::string args;
        std::string message;
        std::string file;
    };
    // A folder without VIDEO_TS.IFO fails naming that file. A count of 9 is refused by the count
    // rule. A count that is not a number fails with the conversion message. None of these names a
    // file for the count cases.
    const Case cases[] = {
        {empty.path(), "File not found.", "VIDEO_TS.IFO"},
        {folder.path() + " --count 9 --write", editing::kRefuseCount + ".", ""},
        {folder.path() + " --count x --write", "'x' is not a valid integer value.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = cli("--json " + c.args);
        EXPECT_EQ(run.status, 1);
        // An error tied to a file is printed as its name, a colon and the message, while errorFile
        // in the JSON carries the full path.
        const std::string named = c.file.empty() ? "" : c.file + ": ";
        EXPECT_TRUE(run.err.ends_with("trovik-cli: " + named + c.message + "\n")) << run.err;
        const json report = json::parse(run.out);
        EXPECT_EQ(report["error"], c.message);
        if (c.file.empty()) {
            EXPECT_TRUE(report["errorFile"].is_null());
        } else {
            EXPECT_EQ(report["errorFile"], empty.path() + "/" + c.file);
        }
        EXPECT_EQ(report["written"], false);
        EXPECT_EQ(disc(), before);
    }
    // The count rule's message goes to stderr and is no failure.
    const CliRun run = cli(folder.path() + " --count x");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, editing::kCountPrompt + "\n");
}

TEST_F(Cli, AnyIsoCodeIsWritten) {
    // fi and ja are written as given, and a scan afterwards reads them back. Stream 3's empty
    // stored code is reported as null.
    const CliRun run = cli("--json " + folder.path() + " --lang 1=fi --lang 2=ja --write");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["lists"][0]["chosenCode"], "fi");
    const json again = json::parse(cli("--json " + folder.path()).out);
    EXPECT_EQ(again["lists"][0]["code"], "fi");
    EXPECT_EQ(again["lists"][1]["code"], "ja");
    EXPECT_EQ(again["lists"][2]["code"], nullptr);

    // A code the list does not know is refused before anything is read or written.
    const Bytes before = disc();
    const CliRun refused = cli(folder.path() + " --lang 1=qq --write");
    // Status 2 marks this as a usage error, unlike the status 1 of refusals that come after the
    // scan.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("not a two-letter ISO 639-1 language code"), std::string::npos);
    EXPECT_EQ(disc(), before);
}

TEST_F(Cli, OldCodesAreAcceptedAndNamed) {
    // iw and ji are old codes from the end of the catalogue. They are shown with the code in
    // brackets and stored as written at the same two code positions checked in the write test.
    const CliRun run = cli(folder.path() + " --lang 1=iw --lang 2=ji --write");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Аудио дорожка № 1, язык: Иврит (iw), на диске: de\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Аудио дорожка № 2, язык: Идиш (ji), на диске: en\n"),
              std::string::npos);
    const Bytes vts = fixtures::readFile(folder.file("VTS_01_0.IFO"));
    EXPECT_EQ(std::string(vts.begin() + 518, vts.begin() + 520), "iw");
    EXPECT_EQ(std::string(vts.begin() + 526, vts.begin() + 528), "ji");
}

// The language catalogue is built into the program: no run opens the iso-codes files, so a
// failing read of them (EIO injected on every read of either) changes nothing, in a scan, a
// write or an undo, with names beyond ru and en or not.
TEST_F(Cli, NeverReadsTheLanguageCatalogue) {
    const std::string trace = folder.file("trace");
    // The runs write ja and es, undo that, and write again, so a scan, a write and an undo each
    // run with names other than ru and en.
    for (const std::string& args :
         {"--json " + folder.path(), folder.path() + " --lang 1=ja --lang 2=es --write",
          // The undo scans the disc again.
          folder.path() + " --undo", folder.path() + " --lang 1=ja --lang 2=es --write"}) {
        SCOPED_TRACE(args);
        // -P limits tracing to calls on the two catalogue paths, and any read of them is made to
        // fail with EIO. The trace file must stay empty, meaning no traced call touched either
        // path.
        const CliRun run = fixtures::runCommand(
            "strace -f -qq -e trace=all -e inject=read:error=EIO -P " TROVIK_ISO_639_JSON
            " -P " TROVIK_ISO_639_RUSSIAN_MO " -o " +
            trace + " " + TROVIK_CLI + " " + args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::readFile(trace), Bytes()) << "a call on a catalogue file";
    }
    // After the loop the last write stands, and its Japanese and Spanish names come from the
    // built-in table.
    const CliRun plain = cli(folder.path());
    EXPECT_NE(plain.out.find("Аудио дорожка № 1, язык: Японский, на диске: ja\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("Аудио дорожка № 2, язык: Испанский, на диске: es\n"),
              std::string::npos)
        << plain.out;
}

// A stored code of bytes that are no letters: null in the JSON with its bytes beside it,
// "код ff ff" in the plain output, and kept as stored by a write of the other streams.
TEST_F(Cli, CodeBytesThatAreNoLetters) {
    fixtures::TempFolder odd;
    Disc disc;
    fixtures::TitleSet ts;
    ts.hours = 0x01;
    // A first audio code of two 0xff bytes and a first subtitle code of 0x01 0xff are not letters,
    // so the JSON gives a null code with the hex bytes beside it.
    ts.streams = {{"\xff\xff"}, {"en"}};
    ts.subtitles = {{"\x01\xff"}, {"RU"}};
    disc.titleSets = {ts};
    disc.upperCase = true;
    fixtures::writeDisc(disc, odd.path());

    const json report = json::parse(cli("--json " + odd.path()).out);
    EXPECT_TRUE(report["lists"][0]["code"].is_null());
    EXPECT_EQ(report["lists"][0]["codeBytes"], "ffff");
    EXPECT_TRUE(report["lists"][0]["chosenCode"].is_null());
    EXPECT_EQ(report["lists"][1]["code"], "en");
    EXPECT_EQ(report["lists"][1]["codeBytes"], "656e");
    EXPECT_TRUE(report["subtitles"][0]["code"].is_null());
    EXPECT_EQ(report["subtitles"][0]["codeBytes"], "01ff");
    // Letters of the wrong case are still the letters stored.
    EXPECT_EQ(report["subtitles"][1]["code"], "RU");
    const CliRun plain = cli(odd.path());
    EXPECT_NE(plain.out.find("Аудио дорожка № 1, язык: Не задан, на диске: код ff ff\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("Субтитры № 1, язык: Не задан, на диске: код 01 ff\n"),
              std::string::npos)
        << plain.out;

    const Bytes before = fixtures::readFile(odd.file("VTS_01_0.IFO"));
    ASSERT_EQ(cli(odd.path() + " --lang 2=ru --write").status, 0);
    Bytes expected = before;
    // Only the second stream's code bytes at 526 and 527 change, and the 0xff pair of stream 1 is
    // left exactly as stored.
    expected[526] = 'r';
    expected[527] = 'u';
    EXPECT_EQ(fixtures::readFile(odd.file("VTS_01_0.IFO")), expected);
}

// A partial copy: the absent title set is listed as not present and its warning reported.
TEST_F(Cli, PartialCopyInTheJson) {
    fixtures::TempFolder partial;
    Disc disc;
    fixtures::TitleSet extra;
    extra.minutes = 0x05;
    fixtures::TitleSet feature;
    feature.hours = 0x01;
    feature.streams = {{"de"}};
    disc.titleSets = {extra, feature};
    disc.upperCase = true;
    fixtures::writeDisc(disc, partial.path());
    // Removing title set 1's IFO and BUP leaves a partial copy in which the hour-long movie is set
    // 2.
    std::filesystem::remove(partial.file("VTS_01_0.IFO"));
    std::filesystem::remove(partial.file("VTS_01_0.BUP"));

    const CliRun run = cli("--json " + partial.path() + " --lang 1=fr --write");
    ASSERT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["titleSets"], json::parse(R"([
        {"number": 1, "time": "0:00:00", "audioStreams": 0, "movie": false, "present": false,
         "unreadable": null},
        {"number": 2, "time": "1:00:00", "audioStreams": 1, "movie": true, "present": true,
         "unreadable": null}])"));
    // The absent set is listed as not present, with zero time and no streams, and its warning is
    // reported while the write to set 2 still goes ahead.
    EXPECT_EQ(report["warnings"], json::array({"VTS set 01: файлов нет, пропущен"}));
    EXPECT_EQ(report["written"], true);
    // Choosing the absent set explicitly fails with status 1, naming its IFO file and the set
    // number 01.
    const CliRun chosen = cli(partial.path() + " --title-set 1");
    EXPECT_EQ(chosen.status, 1);
    EXPECT_NE(chosen.err.find("VTS_01_0.IFO: " + editing::kTitleSetAbsent + "01"),
              std::string::npos)
        << chosen.err;
}

// A stream option that the counts leave unavailable would be dropped by the write: a usage
// error once the scan has read the counts, and nothing is written.
TEST_F(Cli, OptionsBeyondTheCountsAreUsageErrors) {
    const Bytes before = disc();
    struct Case {
        std::string options;
        std::string message;
    };
    // Each option points past the count the write would use: the disc's own three audio streams
    // and no subtitles, or a count set by --count or --sub-count on the same line.
    const Case cases[] = {
        {"--count 2 --lang 3=fr",
         "--lang 3=fr: audio stream 3 is not available, the audio stream count is 2"},
        {"--lang 4=none",
         "--lang 4=none: audio stream 4 is not available, the audio stream count is 3"},
        {"--count 1 --audio-purpose 2=comments",
         "--audio-purpose 2=comments: audio stream 2 is not available, the audio stream count is "
         "1"},
        {"--sub 1=de",
         "--sub 1=de: subtitle stream 1 is not available, the subtitle stream count is 0"},
        {"--sub-count 2 --sub-purpose 3=forced",
         "--sub-purpose 3=forced: subtitle stream 3 is not available, the subtitle stream count is "
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const CliRun run = cli("--json " + folder.path() + " " + c.options + " --write");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // rfind at position 0 checks that stderr starts with the usage line, and the specific
        // reason must end it.
        EXPECT_EQ(run.err.rfind("Usage: trovik-cli", 0), 0u) << run.err;
        EXPECT_TRUE(run.err.ends_with(c.message + "\n")) << run.err;
        EXPECT_EQ(disc(), before);
    }
    // Within the counts the same options write.
    const CliRun run =
        cli(folder.path() + " --count 2 --lang 2=fr --audio-purpose 1=normal --write");
    // --lang 2=fr lies within --count 2, so the same kind of option is accepted and written.
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(Cli, SubtitlesAndPurposesInTheJsonAndOnTheDisc) {
    fixtures::TempFolder subtitled;
    Disc disc;
    fixtures::TitleSet ts;
    ts.hours = 0x01;
    ts.streams = {{"de"}, {"en"}};
    ts.subtitles = {{"de"}, {"fr"}};
    disc.titleSets = {ts};
    fixtures::writeDisc(disc, subtitled.path());
    // The builder's chains name no 4:3 subpicture stream: each plays as stream 0.
    const auto subtitle = [](bool enabled, json code, json chosen, const char* purpose, int from,
                             json vobStream = 0) {
        // Expected JSON for one subtitle entry. codeBytes is the hex of the code when there is one
        // and null otherwise, and vobStream defaults to 0.
        json entry = {{"enabled", enabled},     {"code", code},       {"codeBytes", nullptr},
                      {"chosenCode", chosen},   {"purpose", purpose}, {"from", from},
                      {"vobStream", vobStream}, {"inVob", nullptr}};
        if (code.is_string()) entry["codeBytes"] = catalog::codeBytesHex(code.get<std::string>());
        return entry;
    };

    const json scanned = json::parse(cli("--json " + subtitled.path()).out);
    EXPECT_EQ(scanned["subtitleCount"], "2");
    ASSERT_EQ(scanned["subtitles"].size(), 32u);
    // The builder's entries carry code extension 1.
    EXPECT_EQ(scanned["subtitles"][0], subtitle(true, "de", "de", "normal", 1));
    // Entry 3 lies beyond the subtitle count of 2: it is disabled, has no code, its purpose is
    // unspecified and it has no vobStream.
    EXPECT_EQ(scanned["subtitles"][2],
              subtitle(false, nullptr, nullptr, "unspecified", 3, nullptr));
    EXPECT_EQ(scanned["lists"][0]["purpose"], "unspecified");

    const CliRun run = cli("--json " + subtitled.path() +
                           " --sub 1=ja --sub-purpose 2=forced --audio-purpose 1=comments --write");
    ASSERT_EQ(run.status, 0) << run.err;
    // This run's report shows ja as chosenCode while code still holds the scanned de. A new scan
    // then reads ja back as the code.
    EXPECT_EQ(json::parse(run.out)["subtitles"][0], subtitle(true, "de", "ja", "normal", 1));
    const json written = json::parse(cli("--json " + subtitled.path()).out);
    EXPECT_EQ(written["subtitles"][0], subtitle(true, "ja", "ja", "normal", 1));
    // Purposes are written per stream: forced lands only on subtitle 2, and comments only on audio
    // 1.
    EXPECT_EQ(written["subtitles"][1], subtitle(true, "fr", "fr", "forced", 2));
    EXPECT_EQ(written["lists"][0]["purpose"], "comments");
    EXPECT_EQ(written["lists"][1]["purpose"], "unspecified");

    // Lowering the subtitle count to 1 hides subtitle 2 from the plain output and disables its
    // JSON entry.
    ASSERT_EQ(cli(subtitled.path() + " --sub-count 1 --write").status, 0);
    const CliRun plain = cli(subtitled.path());
    EXPECT_NE(plain.out.find("Субтитры № 1, язык: Японский, на диске: ja\n"), std::string::npos)
        << plain.out;
    EXPECT_EQ(plain.out.find("Субтитры № 2"), std::string::npos) << plain.out;
    const json counted = json::parse(cli("--json " + subtitled.path()).out);
    EXPECT_EQ(counted["subtitleCount"], "1");
    EXPECT_EQ(counted["subtitles"][1],
              subtitle(false, nullptr, nullptr, "unspecified", 2, nullptr));
}

// A stream option with an unknown stream, code or purpose word stops the run before the disc
// is opened, as strace sees the files opened.
TEST_F(Cli, BadStreamOptionsAreUsageErrorsBeforeAnythingIsRead) {
    const Bytes before = disc();
    const std::string trace = folder.file("trace");
    // Each option is wrong on its own. The cases are an unknown or upper-case code, subtitle
    // streams 0 and 33, audio stream 9, a purpose word that does not fit subtitles or audio, an
    // empty purpose, and a subtitle count out of range or not a number.
    for (const std::string option :
         {"--sub 1=qq", "--sub 33=de", "--sub 0=de", "--sub 1=DE", "--sub-purpose 1=bogus",
          "--sub-purpose 1=impaired", "--audio-purpose 1=forced", "--audio-purpose 9=normal",
          "--audio-purpose 1=", "--sub-count 33", "--sub-count -1", "--sub-count x"}) {
        SCOPED_TRACE(option);
        const CliRun run = fixtures::runCommand("strace -f -qq -e trace=open,openat -o " + trace +
                                                " " + TROVIK_CLI + " --json " + folder.path() +
                                                " " + option + " --write");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("Usage: trovik-cli", 0), 0u) << run.err;
        const Bytes opened = fixtures::readFile(trace);
        const std::string calls(opened.begin(), opened.end());
        // The open and openat trace must not mention the disc folder, so each option was refused
        // before any of the disc's files was opened.
        EXPECT_EQ(calls.find(folder.path()), std::string::npos) << calls;
    }
    EXPECT_EQ(disc(), before);
}

TEST_F(Cli, UsageErrorsExitTwo) {
    // The usage errors are no arguments, audio stream 9, an unknown or upper-case code, --lang
    // without a value, and an unknown option.
    for (const std::string& args : {std::string(), "--lang 9=ru " + folder.path(),
                                    "--lang 1=zz " + folder.path(), "--lang 1=DE " + folder.path(),
                                    "--lang 1 " + folder.path(), "--bogus " + folder.path()}) {
        SCOPED_TRACE(args);
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("Usage: trovik-cli", 0), 0u) << run.err;
    }
    const CliRun help = cli("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"FOLDER", "--count", "--lang", "--write", "--json"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// A file cut short takes its backup's bytes and length; --undo cuts it short again, its bytes
// as they were.
TEST_F(Cli, RestoresAFileCutShortToItsBackupsLengthAndUndoesIt) {
    const std::string ifo = folder.file("VTS_01_0.IFO");
    const Bytes backup = fixtures::readFile(folder.file("VTS_01_0.BUP"));
    Bytes cut = fixtures::readFile(ifo);
    // The file is cut to 1000 bytes, so the restore must bring back the backup's full length as
    // well as its bytes.
    cut.resize(1000);
    fixtures::writeFile(ifo, cut);
    const fixtures::FolderFiles before = fixtures::readFolder(folder.path());

    const CliRun run = cli("--json " + folder.path() + " --restore-from-backup");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["restored"], true);
    EXPECT_EQ(std::filesystem::file_size(ifo), backup.size());
    EXPECT_EQ(fixtures::readFile(ifo), backup);

    ASSERT_EQ(cli(folder.path() + " --undo").status, 0);
    EXPECT_EQ(std::filesystem::file_size(ifo), 1000u);
    EXPECT_EQ(fixtures::readFile(ifo), cut);
    EXPECT_EQ(fixtures::readFolder(folder.path()), before);
}

// --restore-from-backup copies a sound backup over its damaged file, as a write that --undo
// undoes; what it cannot restore is refused with its code, and nothing is written.
TEST_F(Cli, RestoresADamagedFileFromItsBackupAndUndoesIt) {
    const std::string ifo = folder.file("VTS_01_0.IFO");
    const Bytes sound = fixtures::readFile(ifo);
    Bytes damaged = sound;
    // Zeroing the first 12 bytes damages the information file while its backup stays sound.
    std::fill(damaged.begin(), damaged.begin() + 12, 0);
    fixtures::writeFile(ifo, damaged);
    const fixtures::FolderFiles before = fixtures::readFolder(folder.path());

    CliRun run = cli("--json " + folder.path() + " --restore-from-backup --lang 1=fr --write");
    ASSERT_EQ(run.status, 0) << run.err;
    json report = json::parse(run.out);
    EXPECT_EQ(report["restored"], true);
    EXPECT_EQ(report["written"], true);
    // The restore's line is the second to last entry of the log.
    EXPECT_EQ(report["log"][report["log"].size() - 2],
              editing::kRestored + "VTS_01_0.IFO (из VTS_01_0.BUP)");
    EXPECT_EQ(fixtures::readFile(ifo), fixtures::readFile(folder.file("VTS_01_0.BUP")));
    EXPECT_EQ(report["lists"][0]["chosenCode"], "fr");

    // The edit's write, then the restore, each undone in turn.
    ASSERT_EQ(cli(folder.path() + " --undo").status, 0);
    // After the first undo the file holds its original sound bytes, the same bytes the backup
    // held.
    EXPECT_EQ(fixtures::readFile(ifo), sound);
    ASSERT_EQ(cli(folder.path() + " --undo").status, 0);
    EXPECT_EQ(fixtures::readFolder(folder.path()), before);

    struct Refusal {
        const char* what;
        Bytes file;
        std::string code;
    };
    // A sound file leaves nothing to restore: status 1, errorCode nothing-to-restore, restored
    // false, and the folder is left as it was.
    for (const Refusal& r : {Refusal{"nothing damaged", sound, "nothing-to-restore"}}) {
        SCOPED_TRACE(r.what);
        fixtures::writeFile(ifo, r.file);
        const fixtures::FolderFiles files = fixtures::readFolder(folder.path());
        run = cli("--json " + folder.path() + " --restore-from-backup");
        EXPECT_EQ(run.status, 1);
        report = json::parse(run.out);
        EXPECT_EQ(report["errorCode"], r.code);
        EXPECT_EQ(report["restored"], false);
        EXPECT_EQ(fixtures::readFolder(folder.path()), files);
    }
    // Asking to restore and to undo in one run is a usage error.
    run = cli(folder.path() + " --restore-from-backup --undo");
    EXPECT_EQ(run.status, 2) << run.err;
}

}  // namespace
