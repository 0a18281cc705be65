// The probe on VOBs of discs nobody here made (the real discs' folder, see its README), judged
// by ffprobe and by the information files read here from the format tables. Skipped where
// the folder is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "media/vob_tally.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kReal = TROVIK_REAL_VOBS;

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::uint32_t number(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// ffprobe's packets of the stream with id `id` (as it prints it: 0x20 …).
int ffprobePackets(const std::string& file, const std::string& format, const std::string& id) {
    const fixtures::CommandResult run = fixtures::runCommand(
        "ffprobe -v error " + format + " -show_entries stream=index,id -of csv=p=0 '" + file + "'");
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("," + id) == std::string::npos) continue;
        const fixtures::CommandResult packets = fixtures::runCommand(
            "ffprobe -v error " + format + " -select_streams " + line.substr(0, line.find(',')) +
            " -show_entries packet=size -of csv=p=0 '" + file + "' | wc -l");
        return std::stoi(packets.out);
    }
    return 0;
}

// A VobSub pack whose subpicture packet is followed by 0xFF stuffing, not a padding packet:
// ffprobe reads the packet, and so does the tally; stuffing broken by one other byte is damage.
TEST(RealVob, StuffingAfterAPacketEndsThePackAsFfprobeReadsIt) {
    const std::string path = kReal + "/vobsub/tiny.sub";
    if (!fs::exists(path)) GTEST_SKIP() << path;
    const std::string pack = bytesOf(path);
    ASSERT_EQ(pack.size(), media::kPackSize);
    ASSERT_EQ(std::uint8_t(pack.back()), 0xFF);
    ASSERT_EQ(ffprobePackets(path, "-f mpeg", "0x20"), 1);

    media::VobTally tally;
    tally.addPack(reinterpret_cast<const std::uint8_t*>(pack.data()));
    EXPECT_EQ(tally.damagedPacks(), 0u);
    EXPECT_EQ(tally.subpicture(0).packets, 1u);
    EXPECT_EQ(tally.subpicture(0).units.finish().pictures, 1u);

    std::string broken = pack;
    broken[broken.size() - 100] = 0x00;
    tally.addPack(reinterpret_cast<const std::uint8_t*>(broken.data()));
    EXPECT_EQ(tally.damagedPacks(), 1u);
    EXPECT_EQ(tally.subpicture(0).packets, 1u);
}

// A 16:9 title set whose menu VOB holds subpicture streams 0x20 and 0x21, as a title VOB: the
// title chains are given the menu chain's own entry (4:3 field 0, wide 0, letterbox 1) for one
// declared subtitle. Both streams are that subtitle's; nothing is undeclared.
TEST(RealVob, A16x9MenusWideAndLetterboxStreamsAreOneSubtitle) {
    const std::string source = kReal + "/scfcdv/VIDEO_TS";
    if (!fs::exists(source)) GTEST_SKIP() << source;
    const fixtures::TempFolder disc;
    const std::string folder = disc.file("VIDEO_TS");
    fs::copy(source, folder);
    fs::copy_file(folder + "/VTS_01_0.VOB", folder + "/VTS_01_1.VOB");
    std::string ifo = bytesOf(folder + "/VTS_01_0.IFO");
    ASSERT_EQ(std::uint8_t(ifo[0x200]) >> 2 & 3, 3);  // 16:9
    // The menu chains (VTSM_PGCI_UT at sector 0xD0, its first language unit): the one whose
    // first subpicture entry is available.
    const std::size_t units = std::size_t{number(ifo, 0xD0, 4)} * 2048;
    const std::size_t unit = units + number(ifo, units + 8 + 4, 4);
    std::uint32_t entry = 0;
    for (std::uint32_t i = 0; i < number(ifo, unit, 2) && !(entry & 0x80000000u); ++i) {
        entry = number(ifo, unit + number(ifo, unit + 8 + 8 * i + 4, 4) + 0x1C, 4);
    }
    ASSERT_EQ(entry, 0x80000100u);
    const std::size_t table = std::size_t{number(ifo, 0xCC, 4)} * 2048;
    for (std::uint32_t i = 0; i < number(ifo, table, 2); ++i) {
        const std::size_t chain = table + number(ifo, table + 8 + 8 * i + 4, 4);
        for (int b = 0; b < 4; ++b)
            ifo[chain + 0x1C + b] = static_cast<char>(entry >> (24 - 8 * b));
    }
    ifo[0x255] = 1;  // one subtitle declared
    for (const char* name : {"/VTS_01_0.IFO", "/VTS_01_0.BUP"}) {
        fs::permissions(folder + name, fs::perms::owner_write, fs::perm_options::add);
        std::ofstream(folder + name, std::ios::binary) << ifo;
    }

    const fixtures::CommandResult run =
        fixtures::runCommand(std::string(TROVIK_CLI) + " --json --probe " + disc.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    const json& subtitles = report["probe"]["subtitles"];
    ASSERT_EQ(subtitles.size(), 2u) << report["probe"].dump();
    const std::string vob = folder + "/VTS_01_1.VOB";
    EXPECT_EQ(subtitles[0]["vobStream"], 0);
    EXPECT_EQ(subtitles[0]["fields"], json({"wide", "panScan"}));
    EXPECT_EQ(subtitles[0]["packets"], ffprobePackets(vob, "", "0x20"));
    EXPECT_EQ(subtitles[1]["vobStream"], 1);
    EXPECT_EQ(subtitles[1]["fields"], json({"letterbox"}));
    EXPECT_EQ(subtitles[1]["packets"], ffprobePackets(vob, "", "0x21"));
    for (const json& subtitle : subtitles) EXPECT_EQ(subtitle["declaredAs"], 1);
    EXPECT_EQ(report["probe"]["suggestedSubtitleCount"], 1);
    EXPECT_EQ(report["subtitles"][0]["inVob"], true);
    EXPECT_EQ(report["subtitles"][0]["vobStream"], 0);
}

// A stand-alone VOB of AC-3 5.1, given information files by dvdauthor: the probe reads what
// ffprobe reads, and the sample from the start is what ffmpeg decodes and downmixes, to the
// sample.
TEST(RealVob, AnAc3SurroundVobIsReadAsFfprobeAndFfmpegReadIt) {
    const std::string source = kReal + "/gomi/sample_ac3_f3a660f.vob";
    if (!fs::exists(source)) GTEST_SKIP() << source;
    const fixtures::TempFolder folder;
    const std::string disc = folder.file("disc");
    const fixtures::CommandResult authored = fixtures::runCommand(
        "cd '" + folder.path() + "' && export VIDEO_FORMAT=NTSC && dvdauthor -o disc -t '" +
        source + "' && dvdauthor -o disc -T");
    ASSERT_EQ(authored.status, 0) << authored.err;
    const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    const fixtures::CommandResult audio = fixtures::runCommand(
        "ffprobe -v error -select_streams a:0 -show_entries stream=id,codec_name,channels,"
        "sample_rate -show_entries packet=size -of json '" +
        vob + "'");
    const json read = json::parse(audio.out);
    ASSERT_EQ(read["streams"][0]["id"], "0x80");
    std::uint64_t bytes = 0;
    for (const json& packet : read["packets"])
        bytes += std::stoull(packet["size"].get<std::string>());

    const fixtures::CommandResult run =
        fixtures::runCommand(std::string(TROVIK_CLI) + " --json --probe " + disc);
    ASSERT_EQ(run.status, 0) << run.err;
    const json probe = json::parse(run.out)["probe"];
    ASSERT_EQ(probe["audio"].size(), 1u) << probe.dump();
    const json& found = probe["audio"][0];
    EXPECT_EQ(found["coding"], read["streams"][0]["codec_name"]);
    EXPECT_EQ(found["channels"], read["streams"][0]["channels"]);
    EXPECT_EQ(std::to_string(found["sampleRate"].get<int>()), read["streams"][0]["sample_rate"]);
    EXPECT_EQ(found["bytes"], bytes);
    EXPECT_EQ(found["matchesAttributes"], true);
    EXPECT_EQ(probe["damagedPacks"], 0);

    const std::string ours = folder.file("ours.wav"), theirs = folder.file("theirs.pcm");
    const fixtures::CommandResult sample =
        fixtures::runCommand(std::string(TROVIK_CLI) + " " + disc + " --audio-sample 1=" + ours);
    ASSERT_EQ(sample.status, 0) << sample.err;
    const fixtures::CommandResult decoded =
        fixtures::runCommand("ffmpeg -loglevel error -i '" + vob +
                             "' -map 0:a:0 -t 10 -ac 2 -ar 48000 " + "-f s16le '" + theirs + "'");
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // Our WAV's header is the 44 bytes of a plain RIFF WAVE file.
    EXPECT_TRUE(bytesOf(ours).substr(44) == bytesOf(theirs));
}

// The bytes of ffprobe's packets of subpicture stream 0x20, from its hex dump
// ("00000000: 18dc 0004 …  text").
std::vector<std::string> ffprobeUnits(const std::string& vob) {
    const fixtures::CommandResult run = fixtures::runCommand(
        "ffprobe -v error -select_streams s:0 -show_packets -show_data -of json '" + vob + "'");
    const json read = json::parse(run.out);
    std::vector<std::string> units;
    for (const json& packet : read["packets"]) {
        std::string unit;
        std::istringstream lines(packet["data"].get<std::string>());
        for (std::string line; std::getline(lines, line);) {
            const std::size_t colon = line.find(": ");
            if (colon == std::string::npos) continue;
            std::istringstream words(line.substr(colon + 2, 40));
            for (std::string word; words >> word;) {
                for (std::size_t i = 0; i + 1 < word.size(); i += 2) {
                    unit += static_cast<char>(std::stoi(word.substr(i, 2), nullptr, 16));
                }
            }
        }
        units.push_back(unit);
    }
    return units;
}

// A DVD+VR recorder's menu VOB, as its title set's title VOB: its subpicture units are
// ffprobe's, and forced where their first display control sequence starts with the forced
// start command (0x00).
TEST(RealVob, ARecordersForcedMenuPicturesAreCounted) {
    const std::string source = kReal + "/dvdplusvr/VIDEO_TS";
    if (!fs::exists(source)) GTEST_SKIP() << source;
    const fixtures::TempFolder disc;
    const std::string folder = disc.file("VIDEO_TS");
    fs::copy(source, folder);
    fs::copy_file(folder + "/VIDEO_TS.VOB", folder + "/VTS_01_1.VOB");
    const std::vector<std::string> units = ffprobeUnits(folder + "/VTS_01_1.VOB");
    ASSERT_FALSE(units.empty());
    int forced = 0;
    for (const std::string& unit : units) {
        const std::size_t sequence = number(unit, 2, 2);
        ASSERT_LT(sequence + 4, unit.size());
        if (unit[sequence + 4] == 0x00) ++forced;
    }
    const fixtures::CommandResult run =
        fixtures::runCommand(std::string(TROVIK_CLI) + " --json --probe " + disc.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const json probe = json::parse(run.out)["probe"];
    ASSERT_EQ(probe["subtitles"].size(), 1u) << probe.dump();
    EXPECT_EQ(probe["subtitles"][0]["declaredAs"], 1);
    EXPECT_EQ(probe["subtitles"][0]["fields"], json({"4:3"}));
    EXPECT_EQ(probe["subtitles"][0]["pictures"], units.size());
    EXPECT_EQ(probe["subtitles"][0]["forcedPictures"], forced);
    EXPECT_GT(forced, 0);
}

}  // namespace
