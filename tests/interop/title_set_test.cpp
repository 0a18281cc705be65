// Which title set the program works on, judged by libdvdread (dvd_title_sets): the one that
// holds the disc's longest title. The discs are authored by make_real_discs.sh, one structure
// each; the program runs on copies through trovik-cli.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "reader_output.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = fixtures::FolderFiles;
using fixtures::readFolder;

const std::string kDiscs = TROVIK_REAL_DISCS;

using fixtures::titleSets;
std::string run(const std::string& commandLine) { return fixtures::outputOf(commandLine); }

int number(const std::string& report, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(report, match, std::regex(pattern))) return 0;
    return std::stoi(match[1]);
}

int longestSet(const std::string& report) {
    return number(report, R"((?:^|\n)longest set (\d+) )");
}
int longestTitle(const std::string& report) {
    return number(report, R"((?:^|\n)longest set \d+ title (\d+) )");
}
int setCount(const std::string& report) {
    const std::regex setLine(R"((?:^|\n)set \d+ titles )");
    return static_cast<int>(
        std::distance(std::sregex_iterator(report.begin(), report.end(), setLine), {}));
}
int audioCount(const std::string& report, int set) {
    return number(report, "(?:^|\n)set " + std::to_string(set) + R"( vts audio (\d+))");
}

// The report as it reads once the audio streams of `set` are cut to the first `count`.
std::string withAudioCount(const std::string& report, int set, int count) {
    std::istringstream lines(report);
    std::string line, result;
    const std::regex audioLine("^set " + std::to_string(set) + R"( (vts|vmg) audio \d+(.*)$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, audioLine)) {
            std::istringstream streams(match[2].str());
            std::string stream, kept;
            for (int k = 0; k < count && streams >> stream; ++k) kept += " " + stream;
            line = "set " + std::to_string(set) + " " + match[1].str() + " audio " +
                   std::to_string(count) + kept;
        }
        result += line + "\n";
    }
    return result;
}

// The title set whose streams the program shows: "titleSet" where the output has it, else
// the digits of the information file it names.
int chosenSet(const nlohmann::json& state) {
    if (state.contains("titleSet") && state["titleSet"].is_number_integer()) {
        return state["titleSet"].get<int>();
    }
    const std::string file = state.value("movieIfoFile", "");
    std::smatch match;
    if (!std::regex_match(file, match, std::regex(R"(vts_(\d\d)_0\.ifo)", std::regex::icase))) {
        return 0;
    }
    return std::stoi(match[1]);
}

std::string logOf(const nlohmann::json& state) {
    std::string log;
    for (const auto& line : state.value("log", nlohmann::json::array())) {
        log += line.get<std::string>() + "\n";
    }
    return log;
}

// A copy of an authored disc's VIDEO_TS folder.
class DiscCopy {
  public:
    explicit DiscCopy(const std::string& name) {
        fs::copy(kDiscs + "/" + name + "/VIDEO_TS", folder_);
    }
    const std::string& folder() const { return folder_; }
    // trovik-cli's state as JSON, expecting it to succeed.
    nlohmann::json cli(const std::string& arguments) const {
        const std::string line = std::string(TROVIK_CLI) + " --json " + folder_ + arguments;
        const fixtures::CommandResult result = fixtures::runCommand(line);
        EXPECT_EQ(result.status, 0) << line << "\n" << result.err;
        return nlohmann::json::parse(result.out, nullptr, false);
    }

  private:
    fixtures::TempFolder work_;
    std::string folder_ = work_.file("VIDEO_TS");
};

struct Disc {
    const char* name;
    int longestSet;  // as authored
};

void PrintTo(const Disc& disc, std::ostream* out) { *out << disc.name; }

std::string discName(const ::testing::TestParamInfo<Disc>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class TitleSetChoice : public ::testing::TestWithParam<Disc> {};

TEST_P(TitleSetChoice, TheSetHoldingTheLongestTitle) {
    const DiscCopy disc(GetParam().name);
    const std::string report = titleSets(disc.folder());
    ASSERT_EQ(longestSet(report), GetParam().longestSet) << "the disc is not as authored:\n"
                                                         << report;
    ASSERT_EQ(report.find("warning:"), std::string::npos) << report;

    const nlohmann::json state = disc.cli("");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(chosenSet(state), GetParam().longestSet) << logOf(state) << "\n" << report;

    // Where the program lists the title sets, each as libdvdread sees it.
    if (state.contains("titleSets")) {
        const nlohmann::json& sets = state["titleSets"];
        ASSERT_EQ(static_cast<int>(sets.size()), setCount(report));
        for (const nlohmann::json& set : sets) {
            const int n = set.at("number").get<int>();
            const std::regex timeLine("(?:^|\n)set " + std::to_string(n) +
                                      R"( titles \d+ longest (\S+))");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(report, match, timeLine)) << n;
            EXPECT_EQ(set.at("time").get<std::string>(), match[1].str()) << n;
            const nlohmann::json& audio = set.at("audioStreams");
            EXPECT_EQ(audio.is_array() ? static_cast<int>(audio.size()) : audio.get<int>(),
                      audioCount(report, n))
                << n;
        }
    }
}

// After writing a smaller count, libdvdread reads the disc without complaint and sees exactly
// that change; no other byte moved, and every backup equals its information file.
TEST_P(TitleSetChoice, ReducedCountReadsBackClean) {
    const DiscCopy disc(GetParam().name);
    const std::string before = titleSets(disc.folder());
    const int set = longestSet(before);
    const int streams = audioCount(before, set);
    ASSERT_GE(streams, 1) << before;
    const int count = streams > 1 ? streams - 1 : streams;
    const Files filesBefore = readFolder(disc.folder());

    const nlohmann::json state = disc.cli(" --count " + std::to_string(count) + " --write");
    ASSERT_TRUE(state.is_object());
    ASSERT_EQ(state.value("written", false), true) << logOf(state);

    const std::string after = titleSets(disc.folder());
    EXPECT_EQ(after, withAudioCount(before, set, count));
    EXPECT_EQ(after.find("warning:"), std::string::npos) << after;

    const std::string player = run(std::string(TROVIK_NAV) + " " + disc.folder() + " " +
                                   std::to_string(longestTitle(after)));
    EXPECT_EQ(std::count(player.begin(), player.end(), '\n'), count) << player;

    char ifo[16];
    std::snprintf(ifo, sizeof ifo, "VTS_%02d_0.", set);
    const Files filesAfter = readFolder(disc.folder());
    ASSERT_EQ(filesAfter.size(), filesBefore.size());
    for (const auto& [name, bytes] : filesBefore) {
        const bool mayChange = name.starts_with(ifo) || name.starts_with("VIDEO_TS.");
        if (!mayChange) {
            EXPECT_EQ(filesAfter.at(name), bytes) << name;
        }
        EXPECT_EQ(filesAfter.at(name).size(), bytes.size()) << name;
        if (name.ends_with(".IFO")) {
            EXPECT_EQ(filesAfter.at(name), filesAfter.at(name.substr(0, 9) + "BUP")) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, TitleSetChoice,
                         ::testing::Values(Disc{"three-sets", 2}, Disc{"long-chapters", 1},
                                           Disc{"intro-chain", 1}, Disc{"second-title", 2},
                                           Disc{"minute-tie", 2}, Disc{"short-titles", 2},
                                           Disc{"many-sets", 22}),
                         discName);

// The longest title set plays no audio, so no count can be written; nothing on the disc changes.
TEST(SilentLongestSet, ChosenAndNoCountWritten) {
    const DiscCopy disc("silent-longest");
    const std::string before = titleSets(disc.folder());
    ASSERT_EQ(longestSet(before), 2) << before;
    ASSERT_EQ(audioCount(before, 2), 0) << before;
    EXPECT_EQ(chosenSet(disc.cli("")), 2);

    const Files filesBefore = readFolder(disc.folder());
    const fixtures::CommandResult result = fixtures::runCommand(
        std::string(TROVIK_CLI) + " --json " + disc.folder() + " --count 1 --write");
    EXPECT_EQ(readFolder(disc.folder()), filesBefore) << result.out << result.err;
    EXPECT_EQ(titleSets(disc.folder()), before);
}

// A title set whose information file and backup are both cut short: libdvdread cannot open it
// either. The program skips it, works on the longest title set among the others, and its write
// leaves the damaged set's files as they are and the rest as on the whole disc.
TEST(DamagedTitleSet, SkippedAsLibdvdreadSkipsItAndTheOthersWritten) {
    const DiscCopy whole("three-sets");
    const DiscCopy disc("three-sets");
    for (const char* name : {"/VTS_02_0.IFO", "/VTS_02_0.BUP"}) {
        fs::resize_file(disc.folder() + name, 1000);
    }
    const std::string report = titleSets(disc.folder());
    ASSERT_NE(report.find("set 2 vts unreadable"), std::string::npos) << report;
    const int set = longestSet(report);
    ASSERT_TRUE(set != 0 && set != 2) << report;

    const nlohmann::json state = disc.cli("");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(chosenSet(state), set) << logOf(state);
    EXPECT_TRUE(state["titleSets"][1]["unreadable"].is_string());
    EXPECT_EQ(state["warnings"].size(), 1u) << logOf(state);

    const fixtures::CommandResult chosen = fixtures::runCommand(
        std::string(TROVIK_CLI) + " --json " + disc.folder() + " --title-set 2");
    EXPECT_EQ(chosen.status, 1);
    const nlohmann::json refused = nlohmann::json::parse(chosen.out, nullptr, false);
    EXPECT_EQ(refused.value("errorCode", ""), "unreadable");
    EXPECT_TRUE(refused.value("errorFile", "").ends_with("VTS_02_0.IFO")) << chosen.out;

    const Files damaged = readFolder(disc.folder());
    const int streams = audioCount(report, set);
    const std::string count = " --count " + std::to_string(streams > 1 ? streams - 1 : streams);
    ASSERT_EQ(disc.cli(count + " --lang 1=fr --write").value("written", false), true);
    ASSERT_EQ(whole.cli(" --title-set " + std::to_string(set) + count + " --lang 1=fr --write")
                  .value("written", false),
              true);
    Files expected = readFolder(whole.folder());
    for (const char* name : {"VTS_02_0.IFO", "VTS_02_0.BUP"}) expected[name] = damaged.at(name);
    EXPECT_EQ(readFolder(disc.folder()), expected);
}

// The structures the discs are meant to have, so that a change of the tools that author them
// does not quietly take a case away.
TEST(AuthoredDiscs, ChapterTableLongerThanASector) {
    const fixtures::Bytes ifo = fixtures::readFile(kDiscs + "/long-chapters/VIDEO_TS/VTS_01_0.IFO");
    ASSERT_GE(ifo.size(), 208u);
    const std::uint32_t chainTableSector =
        ifo[204] << 24 | ifo[205] << 16 | ifo[206] << 8 | ifo[207];
    EXPECT_GE(chainTableSector, 3u);
}

TEST(AuthoredDiscs, SubtitleStreamsAsAPlayerSeesThem) {
    const std::string folder = kDiscs + "/subtitles/VIDEO_TS";
    const std::string report = titleSets(folder);
    EXPECT_NE(report.find("set 1 vts subs 2 1:de:0 1:fr:0\nset 1 vmg subs 2 1:de:0 1:fr:0\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(run(std::string(TROVIK_NAV) + " " + folder + " 1 subs"), "0 de\n1 fr\n");
    EXPECT_EQ(run(std::string(TROVIK_NAV) + " " + folder + " 1"), "0 en\n1 de\n");
}

TEST(AuthoredDiscs, ImagesReadAsTheirFolders) {
    for (const std::string name : {"three-sets", "two-langs", "second-title", "subtitles"}) {
        EXPECT_EQ(titleSets(kDiscs + "/images/" + name + ".iso"),
                  titleSets(kDiscs + "/" + name + "/VIDEO_TS"))
            << name;
    }
    // Without UDF libdvdread cannot open the image; the folder it holds reads as the original.
    const std::string image = kDiscs + "/images/three-sets-iso9660.iso";
    EXPECT_NE(fixtures::runCommand(std::string(TROVIK_TITLE_SETS) + " " + image).status, 0);
    const fixtures::TempFolder work;
    run("xorriso -osirrox on -indev " + image + " -extract /VIDEO_TS " + work.file("VIDEO_TS") +
        " 2>/dev/null");
    EXPECT_EQ(readFolder(work.file("VIDEO_TS")), readFolder(kDiscs + "/three-sets/VIDEO_TS"));
}

}  // namespace
