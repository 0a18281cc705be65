// The 16:9 disc of make_tone_discs.sh, whose two subtitles each have a widescreen and a
// letterbox stream: the probe counts both under their subtitle, the samples draw the wide one,
// as ffprobe, the information file read here from its format tables and the pictures' places
// given to spumux say; and faults made here in copies of its VOB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "png_reader.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDiscs = TROVIK_TONE_DISCS;
const std::string kWide = kDiscs + "/wide/VIDEO_TS";

fixtures::CommandResult cli(const std::string& disc, const std::string& options) {
    return fixtures::runCommand(std::string(TROVIK_CLI) + " " + disc + " " + options);
}

json probe(const std::string& disc) {
    const fixtures::CommandResult run = cli(disc, "--json --probe");
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
}

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The opaque pixels of a picture: their box and number.
struct Opaque {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
Opaque opaqueOf(const media::RgbaPicture& picture) {
    Opaque box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y)[3] != 255) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y), box.count + 1};
        }
    }
    return box;
}

// The sample of a subtitle, and where the source picture's opaque pixels landed in it.
struct Placed {
    int x = 0, y = 0;
    bool whole = false;  // every opaque pixel of the source, and no other
};
Placed subtitleSample(const std::string& disc, const std::string& options) {
    const fixtures::TempFolder out;
    const fixtures::CommandResult run = cli(disc, options + "=" + out.file("s.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::optional<media::RgbaPicture> sample = media_test::readPng(out.file("s.png"));
    const std::optional<media::RgbaPicture> source =
        media_test::readPng(kDiscs + "/clips/picture.png");
    if (!sample || !source) return {};
    EXPECT_EQ(sample->width, 720);
    EXPECT_EQ(sample->height, 576);
    const Opaque got = opaqueOf(*sample), want = opaqueOf(*source);
    return {got.left - want.left, got.top - want.top,
            got.count == want.count && got.right - got.left == want.right - want.left &&
                got.bottom - got.top == want.bottom - want.top};
}

// The subpicture packs of a VOB by their substream id, as the pack and PES headers place it.
std::map<int, std::vector<std::size_t>> subpicturePacks(const std::string& vob) {
    std::map<int, std::vector<std::size_t>> packs;
    for (std::size_t pack = 0; pack + 2048 <= vob.size(); pack += 2048) {
        std::size_t at = pack + 14 + (std::uint8_t(vob[pack + 13]) & 7);
        while (at + 9 < pack + 2048 && vob.compare(at, 3, std::string("\0\0\1", 3)) == 0) {
            const std::size_t length =
                6 + (std::uint8_t(vob[at + 4]) << 8 | std::uint8_t(vob[at + 5]));
            if (std::uint8_t(vob[at + 3]) == 0xBD) {
                const int id = std::uint8_t(vob[at + 9 + std::uint8_t(vob[at + 8])]);
                if (id >= 0x20 && id < 0x40) packs[id].push_back(pack);
            }
            at += length;
        }
    }
    return packs;
}

// ffprobe's subpicture units, by stream id.
std::map<int, int> ffprobeUnits(const std::string& vob) {
    const fixtures::CommandResult streams = fixtures::runCommand(
        "ffprobe -v error -show_entries stream=index,id -of csv=p=0 '" + vob + "'");
    std::map<int, int> idOf;
    std::istringstream lines(streams.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos && line.size() > comma + 2 && line[comma + 2] == 'x') {
            idOf[std::stoi(line)] = std::stoi(line.substr(comma + 1), nullptr, 16);
        }
    }
    const fixtures::CommandResult packets = fixtures::runCommand(
        "ffprobe -v error -select_streams s -show_entries packet=stream_index -of csv=p=0 '" + vob +
        "'");
    std::map<int, int> units;
    std::istringstream indices(packets.out);
    for (std::string line; std::getline(indices, line);) ++units[idOf.at(std::stoi(line))];
    return units;
}

TEST(WideDisc, TheProbeCountsAWideAndALetterboxStreamUnderTheirSubtitle) {
    // As authored: 4:3 field 0, wide and letterbox 0x20 and 0x21 for subtitle 1, 0x22 and 0x23
    // for subtitle 2 (the title chain's entries, VTS_PGCIT at sector 0xCC).
    const std::string ifo = bytesOf(kWide + "/VTS_01_0.IFO");
    const std::size_t table = std::size_t{u32(ifo, 0xCC)} * 2048;
    const std::size_t chain = table + u32(ifo, table + 12);
    ASSERT_EQ(u32(ifo, chain + 0x1C), 0x80000100u);
    ASSERT_EQ(u32(ifo, chain + 0x20), 0x80020300u);
    ASSERT_EQ(std::uint8_t(ifo[0x200]) >> 2 & 3, 3);  // 16:9

    const json report = probe(kWide);
    const std::map<int, int> units = ffprobeUnits(kWide + "/VTS_01_1.VOB");
    struct Want {
        int declaredAs;
        json fields;
    };
    const std::map<int, Want> wanted = {{0, {1, {"wide", "panScan"}}},
                                        {1, {1, {"letterbox"}}},
                                        {2, {2, {"wide"}}},
                                        {3, {2, {"letterbox"}}}};
    ASSERT_EQ(report["probe"]["subtitles"].size(), wanted.size()) << report["probe"].dump();
    for (const json& entry : report["probe"]["subtitles"]) {
        const int n = entry["vobStream"];
        SCOPED_TRACE(n);
        EXPECT_EQ(entry["declaredAs"], wanted.at(n).declaredAs);
        EXPECT_EQ(entry["fields"], wanted.at(n).fields);
        EXPECT_EQ(entry["pictures"], units.at(0x20 + n));
    }
    EXPECT_EQ(report["probe"]["suggestedSubtitleCount"], 2);
    // The streams the scan lists are those a 16:9 player shows.
    EXPECT_EQ(report["subtitles"][0]["vobStream"], 0);
    EXPECT_EQ(report["subtitles"][1]["vobStream"], 2);
    EXPECT_EQ(report["subtitles"][1]["inVob"], true);

    const fixtures::CommandResult plain = cli(kWide, "--probe");
    EXPECT_NE(plain.out.find("Субтитры № 1: леттербокс, поток VOB 0x21: 1 картинка, "
                             "принудительных нет\n"),
              std::string::npos)
        << plain.out;
    EXPECT_EQ(plain.out.find("не объявлен"), std::string::npos) << plain.out;
}

TEST(WideDisc, SamplesDrawTheWideStreamInTheOrderShown) {
    // Wide 0x20 at (100, 480), 0x22 at (500, 480); spumux keeps rows in field pairs.
    struct Case {
        std::string options;
        int x;
    };
    for (const Case& sample : {Case{"--subtitle-sample 1", 100}, Case{"--subtitle-sample 2", 500},
                               Case{"--default-sub 2 --subtitle-sample 1", 500},
                               Case{"--sub-order 2,1 --subtitle-sample 2", 100}}) {
        SCOPED_TRACE(sample.options);
        const Placed placed = subtitleSample(kWide, sample.options);
        EXPECT_TRUE(placed.whole);
        EXPECT_EQ(placed.x, sample.x);
        EXPECT_NEAR(placed.y, 480, 1);
    }
}

// A new order written moves each subtitle's fields with it: the scan, the probe and the
// samples then know subtitle 1 by 0x22 and 0x23. Its pan-scan field, 0 as dvdauthor leaves
// an unused one, does not take 0x20 from subtitle 2, whose wide stream it is.
TEST(WideDisc, ANewOrderWrittenMovesTheStreamsAlongWithTheirSubtitle) {
    const fixtures::TempFolder disc;
    fs::copy(kWide, disc.file("VIDEO_TS"));
    const fixtures::CommandResult write = cli(disc.path(), "--sub-order 2,1 --write");
    ASSERT_EQ(write.status, 0) << write.err;
    const json report = probe(disc.path());
    const std::map<int, std::pair<int, json>> wanted = {{0, {2, {"wide", "panScan"}}},
                                                        {1, {2, {"letterbox"}}},
                                                        {2, {1, {"wide"}}},
                                                        {3, {1, {"letterbox"}}}};
    for (const json& entry : report["probe"]["subtitles"]) {
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(entry["declaredAs"], wanted.at(entry["vobStream"]).first);
        EXPECT_EQ(entry["fields"], wanted.at(entry["vobStream"]).second);
    }
    EXPECT_EQ(report["subtitles"][0]["vobStream"], 2);
    EXPECT_EQ(report["subtitles"][1]["vobStream"], 0);
    EXPECT_EQ(subtitleSample(disc.path(), "--subtitle-sample 1").x, 500);
}

// A copy of the disc whose VOB the test damages.
class DamagedWideDisc : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy(kWide, disc.file("VIDEO_TS"));
        vob = disc.file("VIDEO_TS/VTS_01_1.VOB");
        fs::permissions(vob, fs::perms::owner_write, fs::perm_options::add);
        bytes = bytesOf(vob);
    }
    void save() const { std::ofstream(vob, std::ios::binary) << bytes; }
    fixtures::TempFolder disc;
    std::string vob;
    std::string bytes;
};

TEST_F(DamagedWideDisc, ASampleSkipsAUnitWithAZeroedPackToTheNextWholePicture) {
    // 0x20's packs: the first picture's, the noise unit's (several), the last picture's.
    const std::vector<std::size_t> packs = subpicturePacks(bytes).at(0x20);
    ASSERT_GE(packs.size(), 5u);
    const Placed noise = subtitleSample(disc.path(), "--sample-start 2.5 --subtitle-sample 1");
    EXPECT_FALSE(noise.whole);  // from 2.5 s the noise comes first
    EXPECT_EQ(noise.x, 100);

    std::fill_n(bytes.begin() + static_cast<long>(packs[2]), 2048, '\0');
    save();
    const Placed next = subtitleSample(disc.path(), "--sample-start 2.5 --subtitle-sample 1");
    EXPECT_TRUE(next.whole);
    EXPECT_EQ(next.x, 60);
    EXPECT_NEAR(next.y, 440, 1);
    const json report = probe(disc.path());
    EXPECT_EQ(report["probe"]["damagedPacks"], 1);
    EXPECT_EQ(report["probe"]["subtitles"][0]["pictures"], 2);
}

TEST_F(DamagedWideDisc, APictureWhollyOutsideTheFrameIsAFailure) {
    // Subtitle 2's unit moved right of the frame: its display area command (0x05) now
    // starts at x 800.
    const std::size_t pack = subpicturePacks(bytes).at(0x22).front();
    const std::size_t pes = pack + 14 + (std::uint8_t(bytes[pack + 13]) & 7);
    const std::size_t unit = pes + 9 + std::uint8_t(bytes[pes + 8]) + 1;
    const std::size_t sequence =
        unit + (std::uint8_t(bytes[unit + 2]) << 8 | std::uint8_t(bytes[unit + 3]));
    std::size_t command = sequence + 4;
    while (std::uint8_t(bytes[command]) != 0x05) {
        const int code = std::uint8_t(bytes[command]);
        ASSERT_TRUE(code <= 0x04) << code;
        command += code <= 0x02 ? 1 : 3;
    }
    const int width =
        ((std::uint8_t(bytes[command + 2]) & 0x0F) << 8 | std::uint8_t(bytes[command + 3])) -
        (std::uint8_t(bytes[command + 1]) << 4 | std::uint8_t(bytes[command + 2]) >> 4);
    const int left = 800, right = left + width;
    bytes[command + 1] = static_cast<char>(left >> 4);
    bytes[command + 2] = static_cast<char>((left & 0x0F) << 4 | right >> 8);
    bytes[command + 3] = static_cast<char>(right & 0xFF);
    save();
    const fixtures::TempFolder out;
    const fixtures::CommandResult run =
        cli(disc.path(), "--subtitle-sample 2=" + out.file("s.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("за пределами кадра 720×576"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST_F(DamagedWideDisc, AVobCutWithinAPackCountsItDamaged) {
    fs::resize_file(vob, fs::file_size(vob) - 1000);
    EXPECT_EQ(probe(disc.path())["probe"]["damagedPacks"], 1);
}

}  // namespace
