// The subtitles of a title set that declares no audio stream, edited through trovik-cli on the
// `silent-subtitles` disc (set 1: audio en de; set 2, the longest: no audio, subtitles de fr
// made by spumux), compared whole and read back by libdvdread (dvd_title_sets) and libdvdnav
// (dvd_nav_streams).

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ifo/checked_bytes.h"
#include "ifo/layout.h"
#include "ifo/tables.h"
#include "reader_output.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using Files = fixtures::FolderFiles;

class SilentTitleSet : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(std::string(TROVIK_REAL_DISCS) + "/silent-subtitles/VIDEO_TS", disc);
        before = fixtures::readFolder(disc);
        authored = titleSets();
        ASSERT_NE(authored.find("set 2 vts audio 0\nset 2 vmg audio 0\n"), std::string::npos)
            << authored;
        ASSERT_NE(authored.find("set 2 vts subs 2 1:de:0 1:fr:0\n"), std::string::npos) << authored;
        ASSERT_EQ(authored.find("warning:"), std::string::npos) << authored;
    }

    nlohmann::json edit(const std::string& arguments) {
        return nlohmann::json::parse(fixtures::outputOf(std::string(TROVIK_CLI) + " --json " +
                                                        disc + " " + arguments + " --write"));
    }
    std::string titleSets() const { return fixtures::titleSets(disc); }
    std::string offered(const std::string& kind) const {
        return fixtures::outputOf(std::string(TROVIK_NAV) + " " + disc + " 2 " + kind);
    }

    // `files` with `bytes` at title set byte `at` in VTS_02_0.IFO and .BUP and in the Video
    // Manager's copy of its attributes.
    void put(Files& files, std::uint64_t at, const Bytes& bytes) const {
        const Bytes& vmg = before.at("VIDEO_TS.IFO");
        const std::uint64_t record =
            ifo::attributeRecord(ifo::CheckedBytes(vmg, "VIDEO_TS.IFO"), 2);
        for (const auto& [name, position] :
             {std::pair<std::string, std::uint64_t>{"VTS_02_0.IFO", at},
              {"VTS_02_0.BUP", at},
              {"VIDEO_TS.IFO", ifo::recordMirror(record, at)},
              {"VIDEO_TS.BUP", ifo::recordMirror(record, at)}}) {
            std::copy(bytes.begin(), bytes.end(),
                      files[name].begin() + static_cast<std::ptrdiff_t>(position));
        }
    }

    fixtures::TempFolder work;
    std::string disc = work.file("VIDEO_TS");
    Files before;
    std::string authored;
};

TEST_F(SilentTitleSet, SubtitlesAreWrittenAndNoAudioByteMoves) {
    const nlohmann::json report = edit("--sub 1=ja --sub-purpose 2=forced");
    EXPECT_EQ(report["titleSet"], 2);
    EXPECT_EQ(report["count"], "0");
    for (const auto& list : report["lists"]) EXPECT_FALSE(list["enabled"].get<bool>());
    EXPECT_EQ(report["written"], true);

    // Only the language bytes and the purpose byte, in the four files; every other file whole.
    Files expected = before;
    put(expected, ifo::vtsSubpictureEntry(1) + ifo::kEntryLanguage, {'j', 'a'});
    put(expected, ifo::vtsSubpictureEntry(2) + ifo::kEntryCodeExtension, {9});
    EXPECT_EQ(fixtures::readFolder(disc), expected);

    std::string read = authored;
    for (const std::string copy : {"vts", "vmg"}) {
        read = fixtures::replacedLine(read, "set 2 " + copy + " subs 2 1:de:0 1:fr:0",
                                      "set 2 " + copy + " subs 2 1:ja:0 1:fr:9");
    }
    EXPECT_EQ(titleSets(), read);
    EXPECT_EQ(offered("subs"), "0 ja\n1 fr\n");
    EXPECT_EQ(offered("audio"), "");
}

TEST_F(SilentTitleSet, ASubtitleStreamIsRemoved) {
    edit("--sub-count 1");
    std::string read = authored;
    for (const std::string copy : {"vts", "vmg"}) {
        read = fixtures::replacedLine(read, "set 2 " + copy + " subs 2 1:de:0 1:fr:0",
                                      "set 2 " + copy + " subs 1 1:de:0");
    }
    EXPECT_EQ(titleSets(), read);
    EXPECT_EQ(offered("subs"), "0 de\n");
    EXPECT_EQ(offered("audio"), "");
}

}  // namespace
