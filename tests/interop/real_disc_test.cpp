// Edits DVD-Video folders made by ffmpeg and dvdauthor, then reads them back with readers
// that share no code with the program: libdvdread (dvd_audio_reader), lsdvd, and libdvdnav
// playing the title as a player would (dvd_nav_streams).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "support/disc_builder.h"
#include "editing/editor.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = fixtures::FolderFiles;
using fixtures::readFolder;

// Fixture for the real-disc tests; each test must call use() first, because disc and before stay
// empty until then and every helper below reads disc.
class RealDisc : public ::testing::Test {
  protected:
    // Works on a copy of the disc `name`.
    void use(const std::string& name) {
        disc = work.file("VIDEO_TS");
        // With no copy options, fs::copy of a directory copies its immediate entries, which is all
        // a flat VIDEO_TS folder holds; edits then touch only this temporary copy.
        fs::copy(std::string(TROVIK_REAL_DISCS) + "/" + name + "/VIDEO_TS", disc);
        // Snapshot taken straight after copying, before any edit;
        // expectOnlyInformationFilesChanged compares against it.
        before = readFolder(disc);
    }

    // What libdvdread reads from the information files, and from the backups alone.
    static std::string readBack(const std::string& folder) {
        const fixtures::CommandResult result =
            fixtures::runCommand(std::string(TROVIK_READER) + " " + folder);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    // A copy of the disc with the backups in the information files' place.
    std::string backupsOnly() {
        const std::string copy = work.file("backups/VIDEO_TS");
        // Clearing first lets one test build this copy more than once, as ReducedCount does
        // through readBackups and then backupsOnly.
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(disc)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".BUP")) {
                // substr(0, 9) keeps the name up to and including the dot, so VTS_02_0.BUP becomes
                // VTS_02_0.IFO; no real IFO is copied, so a reader sees only what the backup
                // holds.
                fs::copy_file(entry.path(), copy + "/" + name.substr(0, 9) + "IFO");
            } else if (name.ends_with(".VOB")) {
                // Readers need the VOBs present, but their bytes are never judged here, so a link
                // stands in for a copy.
                fs::create_symlink(entry.path(), copy + "/" + name);
            }
        }
        return copy;
    }
    std::string readBackups() { return readBack(backupsOnly()); }

    // The audio streams a player offers when it plays `title`: "physical code" lines.
    static std::string playerStreams(const std::string& folder, int title) {
        const fixtures::CommandResult result = fixtures::runCommand(
            std::string(TROVIK_NAV) + " " + folder + " " + std::to_string(title));
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // lsdvd's account of one title: "N code code …".
    std::string lsdvdAudio(int title) {
        // The exit status is not checked; a failed run simply yields no matching lines and an
        // empty result.
        const fixtures::CommandResult result = fixtures::runCommand("lsdvd -a " + disc);
        std::istringstream lines(result.out);
        std::string line, audio;
        bool inTitle = false;
        // The count is passed through stoi, so a count printed as 03 becomes "3" and matches the
        // expected strings.
        const std::regex titleLine(R"(^Title: (\d+),.*Audio streams: (\d+))");
        const std::regex audioLine(R"(^\s+Audio: \d+, Language: (\S+))");
        std::smatch match;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, match, titleLine)) {
                // Every title line resets inTitle, so audio lines belonging to later titles are
                // not appended.
                inTitle = std::stoi(match[1]) == title;
                if (inTitle) audio = std::to_string(std::stoi(match[2]));
            } else if (inTitle && std::regex_search(line, match, audioLine)) {
                audio += " " + match[1].str();
            }
        }
        // Empty when no title line matches `title`.
        return audio;
    }

    // Drives the editing core directly instead of the CLI; any message the editor reports becomes
    // a test failure. scan must come before the state is edited, and write comes last; codes are
    // keyed by stream number, from 1.
    void editWithCore(const std::string& count, const std::map<int, std::string>& codes) {
        editing::Editor editor([](const std::string& message) { ADD_FAILURE() << message; });
        editor.scan([this] { return std::optional<std::string>(disc); });
        editor.state().setCountText(count);
        for (const auto& [k, code] : codes) editor.state().selectCode(k, code);
        editor.write();
    }

    // The files that an edit may change; everything else must stay as it was.
    void expectOnlyInformationFilesChanged(const std::vector<std::string>& changed) {
        const Files after = readFolder(disc);
        // Equal counts mean an edit neither adds nor deletes files.
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            const bool mayChange = std::find(changed.begin(), changed.end(), name) != changed.end();
            if (!mayChange) {
                EXPECT_EQ(after.at(name), bytes) << name;
            }
            // Even files allowed to change must keep their size, since edits are made in place.
            EXPECT_EQ(after.at(name).size(), bytes.size()) << name;
        }
        for (const auto& [name, bytes] : after) {
            if (name.ends_with(".IFO")) {
                // Checked for every IFO, changed or not: after an edit each backup must equal its
                // information file byte for byte.
                EXPECT_EQ(bytes, after.at(name.substr(0, 9) + "BUP")) << name;
            }
        }
    }

    fixtures::TempFolder work;
    std::string disc;
    Files before;
};

// The baseline the other tests' expected strings are written against: each set appears twice, as
// the title set reads it and as the Video Manager's copy reads it.
TEST_F(RealDisc, ReadersSeeTheDiscAsAuthored) {
    use("three-sets");
    EXPECT_EQ(playerStreams(disc, 2), "0 -\n1 -\n2 -\n");
    EXPECT_EQ(readBack(disc),
              "vts 1 1 en\nvmg 1 1 en\nvts 2 3 - - -\nvmg 2 3 - - -\nvts 3 2 de -\nvmg 3 2 de -\n");
}

TEST_F(RealDisc, LanguagesOnStreamsThatHadNone) {
    use("three-sets");
    editWithCore("3", {{1, "ru"}, {2, "en"}, {3, "ru"}});
    const std::string expected =
        "vts 1 1 en\nvmg 1 1 en\nvts 2 3 ru en ru\nvmg 2 3 ru en ru\nvts 3 2 de -\nvmg 3 2 de -\n";
    EXPECT_EQ(readBack(disc), expected);
    // Reading the backups alone confirms the BUPs carry the same edit as the IFOs.
    EXPECT_EQ(readBackups(), expected);
    EXPECT_EQ(lsdvdAudio(2), "3 ru en ru");
    EXPECT_EQ(playerStreams(disc, 2), "0 ru\n1 en\n2 ru\n");
    // The Video Manager pair changes too because it holds its own copy of title set 2's
    // attributes.
    expectOnlyInformationFilesChanged(
        {"VTS_02_0.IFO", "VTS_02_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"});
}

TEST_F(RealDisc, ReducedCount) {
    use("three-sets");
    // Count 2 with only stream 1 named: stream 2 keeps no language and stream 3 is dropped.
    editWithCore("2", {{1, "ru"}});
    const std::string expected =
        "vts 1 1 en\nvmg 1 1 en\nvts 2 2 ru -\nvmg 2 2 ru -\nvts 3 2 de -\nvmg 3 2 de -\n";
    EXPECT_EQ(readBack(disc), expected);
    EXPECT_EQ(readBackups(), expected);
    EXPECT_EQ(lsdvdAudio(2), "2 ru xx");
    // The removed stream is gone from the player's menu too, as the IFO and the BUP tell it.
    EXPECT_EQ(playerStreams(disc, 2), "0 ru\n1 -\n");
    // The player must reach the same result from the backups alone.
    EXPECT_EQ(playerStreams(backupsOnly(), 2), "0 ru\n1 -\n");
    expectOnlyInformationFilesChanged(
        {"VTS_02_0.IFO", "VTS_02_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"});
}

TEST_F(RealDisc, CountAsDeclaredAndNoLanguageChangesNoByte) {
    use("three-sets");
    // A count equal to the declared three and no codes: the empty list requires every byte of
    // every file to stay as it was.
    editWithCore("3", {});
    expectOnlyInformationFilesChanged({});
}

TEST_F(RealDisc, OtherLanguagesReplacedThroughTheCli) {
    use("two-langs");
    const fixtures::CommandResult result = fixtures::runCommand(
        std::string(TROVIK_CLI) + " " + disc + " --lang 1=en --lang 2=ru --write");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string expected = "vts 1 2 en ru\nvmg 1 2 en ru\n";
    EXPECT_EQ(readBack(disc), expected);
    EXPECT_EQ(readBackups(), expected);
    EXPECT_EQ(lsdvdAudio(1), "2 en ru");
    expectOnlyInformationFilesChanged(
        {"VTS_01_0.IFO", "VTS_01_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"});
}

TEST_F(RealDisc, AnyCodeAndAReducedCountThroughTheCli) {
    use("two-langs");
    const fixtures::CommandResult result = fixtures::runCommand(
        std::string(TROVIK_CLI) + " " + disc + " --count 1 --lang 1=ja --write");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readBack(disc), "vts 1 1 ja\nvmg 1 1 ja\n");
    EXPECT_EQ(readBackups(), "vts 1 1 ja\nvmg 1 1 ja\n");
    EXPECT_EQ(lsdvdAudio(1), "1 ja");
    EXPECT_EQ(playerStreams(disc, 1), "0 ja\n");
    EXPECT_EQ(playerStreams(backupsOnly(), 1), "0 ja\n");
    expectOnlyInformationFilesChanged(
        {"VTS_01_0.IFO", "VTS_01_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"});
}

}  // namespace
