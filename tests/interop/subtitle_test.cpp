// Subtitle streams and stream purposes edited through trovik-cli on the `subtitles` disc
// (audio en de; subtitles de fr made by spumux), read back by libdvdread (dvd_title_sets: each
// stream's language type, code and code extension, in the title set and in the Video
// Manager's copy) and by libdvdnav playing the title (dvd_nav_streams).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "reader_output.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = fixtures::FolderFiles;
using fixtures::readFolder;

class SubtitleDisc : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(std::string(TROVIK_REAL_DISCS) + "/subtitles/VIDEO_TS", disc);
        before = readFolder(disc);
        authored = titleSets();
        ASSERT_NE(authored.find("set 1 vts subs 2 1:de:0 1:fr:0\n"), std::string::npos)
            << "the disc is not as authored:\n"
            << authored;
        ASSERT_EQ(authored.find("warning:"), std::string::npos) << authored;
    }

    void edit(const std::string& arguments) {
        fixtures::outputOf(std::string(TROVIK_CLI) + " " + disc + " " + arguments + " --write");
    }
    std::string titleSets() const { return fixtures::titleSets(disc); }
    std::string offered(const std::string& kind) const {
        return fixtures::outputOf(std::string(TROVIK_NAV) + " " + disc + " 1 " + kind);
    }

    // Only the title set's and the Video Manager's information files changed, each in place,
    // and each backup equals its information file.
    void expectOnlyInformationFilesChanged() const {
        const Files after = readFolder(disc);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            const bool mayChange = name.starts_with("VTS_01_0.") || name.starts_with("VIDEO_TS.");
            if (!mayChange || name.ends_with(".VOB")) {
                EXPECT_EQ(after.at(name), bytes) << name;
            }
            EXPECT_EQ(after.at(name).size(), bytes.size()) << name;
            if (name.ends_with(".IFO")) {
                EXPECT_EQ(after.at(name), after.at(name.substr(0, 9) + "BUP")) << name;
            }
        }
    }

    fixtures::TempFolder work;
    std::string disc = work.file("VIDEO_TS");
    Files before;
    std::string authored;
};

TEST_F(SubtitleDisc, LanguageAndPurposesReadBackInBothCopies) {
    edit("--sub 1=ja --sub-purpose 2=forced --audio-purpose 1=comments");
    std::string expected = authored;
    for (const std::string copy : {"vts", "vmg"}) {
        expected = fixtures::replacedLine(expected, "set 1 " + copy + " audio 2 1:en:0 1:de:0",
                                          "set 1 " + copy + " audio 2 1:en:3 1:de:0");
        expected = fixtures::replacedLine(expected, "set 1 " + copy + " subs 2 1:de:0 1:fr:0",
                                          "set 1 " + copy + " subs 2 1:ja:0 1:fr:9");
    }
    // Nothing else libdvdread reads moved, and it has no complaint.
    EXPECT_EQ(titleSets(), expected);
    EXPECT_EQ(offered("subs"), "0 ja\n1 fr\n");
    EXPECT_EQ(offered("audio"), "0 en\n1 de\n");
    expectOnlyInformationFilesChanged();
}

TEST_F(SubtitleDisc, RemovedSubtitleIsNoLongerOffered) {
    edit("--sub 1=ja");
    edit("--sub-count 1");
    std::string expected = authored;
    for (const std::string copy : {"vts", "vmg"}) {
        expected = fixtures::replacedLine(expected, "set 1 " + copy + " subs 2 1:de:0 1:fr:0",
                                          "set 1 " + copy + " subs 1 1:ja:0");
    }
    EXPECT_EQ(titleSets(), expected);
    EXPECT_EQ(offered("subs"), "0 ja\n");
    EXPECT_EQ(offered("audio"), "0 en\n1 de\n");
    expectOnlyInformationFilesChanged();

    // No subtitles at all: none declared, none offered.
    edit("--sub-count 0");
    for (const std::string copy : {"vts", "vmg"}) {
        expected = fixtures::replacedLine(expected, "set 1 " + copy + " subs 1 1:ja:0",
                                          "set 1 " + copy + " subs 0");
    }
    EXPECT_EQ(titleSets(), expected);
    EXPECT_EQ(offered("subs"), "");
    expectOnlyInformationFilesChanged();
}

}  // namespace
