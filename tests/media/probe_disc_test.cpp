// trovik-cli --probe on the `probe` disc (make_probe_discs.sh): what ffmpeg and spumux were
// told to make is what the probe must find, in the folder and in its image, and the variants
// made here by patching the authored information files (a phantom stream, an undeclared
// stream, a misstated channel count) are reported as such. The probe changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The authored folder and its ISO image; most tests run the same checks on both.
const std::string kDisc = std::string(TROVIK_PROBE_DISCS) + "/probe";
const std::string kImage = std::string(TROVIK_PROBE_DISCS) + "/probe.iso";

// Runs the CLI with --json for one title set plus any extra options, records a non-zero exit as a
// non-fatal failure, and parses stdout, so output that is not JSON makes json::parse throw and
// fails the test.
json probe(const std::string& disc, int titleSet, const std::string& extra = "") {
    const fixtures::CommandResult result =
        fixtures::runCommand(std::string(TROVIK_CLI) + " --json '" + disc + "' --title-set " +
                             std::to_string(titleSet) + " --probe " + extra);
    EXPECT_EQ(result.status, 0) << result.err;
    return json::parse(result.out);
}

// The audio entry of the probe for VOB stream n.
json audioEntry(const json& report, int n) {
    // Matches on vobStream, the 0-based stream number in the VOB, not on the entry's position;
    // with no match it records a failure and returns a null json.
    for (const json& entry : report["probe"]["audio"]) {
        if (entry["vobStream"] == n) return entry;
    }
    ADD_FAILURE() << "no audio entry for VOB stream " << n << " in " << report["probe"].dump();
    return {};
}
// Same lookup for subpicture streams; its failure message leaves out the report dump.
json subtitleEntry(const json& report, int n) {
    for (const json& entry : report["probe"]["subtitles"]) {
        if (entry["vobStream"] == n) return entry;
    }
    ADD_FAILURE() << "no subtitle entry for VOB stream " << n;
    return {};
}

// Gathers each entry's inVob flag in order, so one comparison checks a whole list.
std::vector<json> inVob(const json& entries) {
    std::vector<json> flags;
    for (const json& entry : entries) flags.push_back(entry["inVob"]);
    return flags;
}

// Set 1 as authored: AC-3 2.0 at 96 kbit/s and AC-3 5.1 at 192 kbit/s for 4 s, subtitles with
// two pictures (stream 0) and two pictures, the second forced (stream 1).
void expectSetOne(const json& report) {
    const json& probe = report["probe"];
    ASSERT_EQ(probe["audio"].size(), 2u) << probe.dump();
    const json stereo = audioEntry(report, 0);
    // declaredAs is the 1-based number in the information file, while vobStream is 0-based: VOB
    // stream 0 is declared audio 1.
    EXPECT_EQ(stereo["declaredAs"], 1);
    EXPECT_EQ(stereo["coding"], "ac3");
    EXPECT_EQ(stereo["channels"], 2);
    EXPECT_EQ(stereo["sampleRate"], 48000);
    EXPECT_EQ(stereo["matchesAttributes"], true);
    // 96000 bit/s ÷ 8 = 12000 bytes a second, × 4 s = 48000 bytes of payload.
    EXPECT_EQ(stereo["bytes"], 96000 / 8 * 4);
    EXPECT_GT(stereo["packets"], 0);
    const json surround = audioEntry(report, 1);
    EXPECT_EQ(surround["declaredAs"], 2);
    EXPECT_EQ(surround["coding"], "ac3");
    EXPECT_EQ(surround["channels"], 6);
    EXPECT_EQ(surround["sampleRate"], 48000);
    EXPECT_EQ(surround["matchesAttributes"], true);
    // 192000 ÷ 8 × 4 = 96000 bytes.
    EXPECT_EQ(surround["bytes"], 192000 / 8 * 4);

    ASSERT_EQ(probe["subtitles"].size(), 2u);
    const json plain = subtitleEntry(report, 0);
    EXPECT_EQ(plain["declaredAs"], 1);
    EXPECT_EQ(plain["pictures"], 2);
    EXPECT_EQ(plain["forcedPictures"], 0);
    EXPECT_GT(plain["packets"], 0);
    const json forced = subtitleEntry(report, 1);
    EXPECT_EQ(forced["declaredAs"], 2);
    EXPECT_EQ(forced["pictures"], 2);
    EXPECT_EQ(forced["forcedPictures"], 1);

    EXPECT_EQ(probe["suggestedCount"], 2);
    EXPECT_EQ(probe["suggestedSubtitleCount"], 2);
    EXPECT_EQ(probe["damagedPacks"], 0);
    // bytesRead must equal the size of VTS_01_1.VOB, for the image as well as the folder.
    EXPECT_EQ(probe["bytesRead"], fs::file_size(kDisc + "/VIDEO_TS/VTS_01_1.VOB"));
    // Eight list entries are expected: the first two found in the VOB, the other six not.
    const std::vector<json> yes(2, true), no(6, false);
    std::vector<json> lists = yes;
    lists.insert(lists.end(), no.begin(), no.end());
    EXPECT_EQ(inVob(report["lists"]), lists);
    EXPECT_EQ(report["subtitles"][1]["inVob"], true);
    EXPECT_EQ(report["subtitles"][2]["inVob"], false);
}

TEST(ProbeDisc, FindsWhatWasAuthoredInTheFolderAndTheImage) {
    // The image must give exactly the folder's findings.
    expectSetOne(probe(kDisc, 1));
    expectSetOne(probe(kImage, 1));
}

struct OneStream {
    int titleSet;
    const char* coding;
    // Example: LPCM below is 48000 samples × 2 channels × 2 bytes = 192000 bytes a second, × 4 s =
    // 768000.
    int bytes;  // 4 s at the bitrate ffmpeg was given; 0 where frames do not divide 4 s
    // dvdauthor states 6 channels for any DTS stream (lsdvd reads them back), where ffmpeg
    // made 2.
    bool matches;
};

// Title sets 2 to 4 each hold one stereo 48 kHz stream; only coding, byte count and whether the
// attributes match differ.
TEST(ProbeDisc, ReadsMpegLpcmAndDtsHeaders) {
    for (const OneStream& set :
         {OneStream{2, "mpeg1", 0, true}, OneStream{3, "lpcm", 48000 * 4 * 4, true},
          OneStream{4, "dts", 768000 / 8 * 4, false}}) {
        // The trace names the disc and set in each failure, since both loops repeat the same
        // checks.
        for (const std::string& disc : {kDisc, kImage}) {
            SCOPED_TRACE(disc + " set " + std::to_string(set.titleSet));
            const json report = probe(disc, set.titleSet);
            ASSERT_EQ(report["probe"]["audio"].size(), 1u);
            const json audio = audioEntry(report, 0);
            EXPECT_EQ(audio["coding"], set.coding);
            EXPECT_EQ(audio["channels"], 2);
            EXPECT_EQ(audio["sampleRate"], 48000);
            EXPECT_EQ(audio["declaredAs"], 1);
            EXPECT_EQ(audio["matchesAttributes"], set.matches);
            // A zero byte count skips the check, as for MPEG-1 audio.
            if (set.bytes) {
                EXPECT_EQ(audio["bytes"], set.bytes);
            }
            EXPECT_EQ(report["probe"]["subtitles"].size(), 0u);
            EXPECT_EQ(report["probe"]["suggestedCount"], 1);
        }
    }
}

// Without --probe, probe and every inVob flag are null rather than false.
TEST(ProbeDisc, WithoutProbeInVobIsNull) {
    const fixtures::CommandResult result =
        fixtures::runCommand(std::string(TROVIK_CLI) + " --json '" + kDisc + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const json report = json::parse(result.out);
    EXPECT_TRUE(report["probe"].is_null());
    for (const json& list : report["lists"]) EXPECT_TRUE(list["inVob"].is_null());
    for (const json& list : report["subtitles"]) EXPECT_TRUE(list["inVob"].is_null());
}

// Deletes the only title VOB of set 2 in a copy: the run must exit with 1, give the message on
// stderr, and still print JSON whose probe is null.
TEST(ProbeDisc, ATitleSetWithoutVobsFails) {
    fixtures::TempFolder folder;
    fs::copy(kDisc, folder.path() + "/disc", fs::copy_options::recursive);
    fs::remove(folder.path() + "/disc/VIDEO_TS/VTS_02_1.VOB");
    const fixtures::CommandResult result = fixtures::runCommand(
        std::string(TROVIK_CLI) + " --json '" + folder.path() + "/disc' --title-set 2 --probe");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("VTS_02_1.VOB: Не удалось открыть VOB файлы VTS сета"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(json::parse(result.out)["probe"].is_null());
}

// A copy of the folder whose set 1 information file (and its backup) the test patches, at the
// positions libdvdread's ifo_types.h gives.
class PatchedDisc : public ::testing::Test {
  protected:
    // Each test gets a fresh copy, so patches never reach the shared disc.
    void SetUp() override {
        fs::copy(kDisc, folder.path() + "/disc", fs::copy_options::recursive);
        disc = folder.path() + "/disc";
        std::ifstream in(file("IFO"), std::ios::binary);
        ifo.assign(std::istreambuf_iterator<char>(in), {});
        // The word at 0xCC is a sector number; 2048 bytes a sector turns it into a byte offset
        // into the file.
        const std::size_t table = u32(0xCC) * 2048;  // VTS_PGCIT
        // The table's first 8-byte entry starts at table + 8; its offset field at + 4 counts from
        // the table's start.
        chain = table + u32(table + 8 + 4);          // the first chain
    }
    std::string file(const std::string& extension) const {
        return disc + "/VIDEO_TS/VTS_01_0." + extension;
    }
    // Big-endian read; each char goes through uint8_t so bytes of 0x80 and above do not
    // sign-extend.
    std::uint32_t u32(std::size_t at) const {
        return (std::uint32_t{static_cast<std::uint8_t>(ifo[at])} << 24) |
               (std::uint32_t{static_cast<std::uint8_t>(ifo[at + 1])} << 16) |
               (std::uint32_t{static_cast<std::uint8_t>(ifo[at + 2])} << 8) |
               static_cast<std::uint8_t>(ifo[at + 3]);
    }
    // Writes the bytes at consecutive offsets from `at`, each truncated to a char.
    void put(std::size_t at, std::initializer_list<int> bytes) {
        for (const int b : bytes) ifo[at++] = static_cast<char>(b);
    }
    // The count is a two-byte big-endian field whose high byte is set to 0, so n must fit in one
    // byte.
    void setAudioCount(int n) { put(0x202, {0, n}); }
    void setSubpictureCount(int n) { put(0x254, {0, n}); }
    // 8-byte entries from 0x204, k 1-based: audio 3 sits at 0x204 + 16 = 0x214.
    std::size_t audioAttributes(int k) const { return 0x204 + 8 * static_cast<std::size_t>(k - 1); }
    // Two bytes per audio stream in the first chain: k = 3 gives chain + 0x10.
    std::size_t audioControl(int k) const {
        return chain + 0x0C + 2 * static_cast<std::size_t>(k - 1);
    }
    // Four bytes per subpicture stream: k = 3 gives chain + 0x24.
    std::size_t subpictureControl(int k) const {
        return chain + 0x1C + 4 * static_cast<std::size_t>(k - 1);
    }
    // The backup gets the same bytes, so both files state the patch.
    void save() {
        for (const char* extension : {"IFO", "BUP"}) {
            std::ofstream(file(extension), std::ios::binary) << ifo;
        }
    }

    fixtures::TempFolder folder;
    std::string disc;
    std::string ifo;
    // Byte offset in ifo of the first program chain, set in SetUp.
    std::size_t chain = 0;
};

TEST_F(PatchedDisc, APhantomStreamHasNoPackets) {
    // Audio 3 and subtitle 3 declared and played from VOB streams 2 that hold nothing.
    setAudioCount(3);
    // Audio 3 gets audio 1's attributes, so it is declared as AC-3 2.0.
    std::copy_n(ifo.begin() + static_cast<long>(audioAttributes(1)), 8,
                ifo.begin() + static_cast<long>(audioAttributes(3)));
    // Top bit set with 2 in the low bits: available and mapped to VOB stream 2, which holds no
    // packets.
    put(audioControl(3), {0x82, 0x00});
    setSubpictureCount(3);
    put(subpictureControl(3), {0x82, 0, 0, 0});
    save();
    const json report = probe(disc, 1);
    const json phantom = audioEntry(report, 2);
    EXPECT_EQ(phantom["declaredAs"], 3);
    EXPECT_EQ(phantom["packets"], 0);
    EXPECT_EQ(phantom["bytes"], 0);
    EXPECT_TRUE(phantom["coding"].is_null());  // declared AC-3, and nothing in the VOBs says so
    EXPECT_EQ(subtitleEntry(report, 2)["packets"], 0);
    EXPECT_EQ(subtitleEntry(report, 2)["declaredAs"], 3);
    // The phantom is marked absent and left out of both suggested counts, which stay at 2.
    EXPECT_EQ(report["lists"][2]["inVob"], false);
    EXPECT_EQ(report["subtitles"][2]["inVob"], false);
    EXPECT_EQ(report["probe"]["suggestedCount"], 2);
    EXPECT_EQ(report["probe"]["suggestedSubtitleCount"], 2);
    EXPECT_EQ(audioEntry(report, 1)["declaredAs"], 2);

    // The plain text form, without --json, names the phantom as absent.
    const fixtures::CommandResult plain =
        fixtures::runCommand(std::string(TROVIK_CLI) + " '" + disc + "' --probe");
    EXPECT_NE(plain.out.find("Аудио дорожка № 3: нет в VOB\n"), std::string::npos) << plain.out;
}

TEST_F(PatchedDisc, AStreamNothingDeclaresIsUndeclared) {
    // One audio and one subtitle stream declared, and no chain entry playing the second ones.
    setAudioCount(1);
    // Zeroing the control entry means no chain plays VOB stream 1, though its packets stay in the
    // VOB.
    put(audioControl(2), {0, 0});
    setSubpictureCount(1);
    put(subpictureControl(2), {0, 0, 0, 0});
    save();
    const json report = probe(disc, 1);
    ASSERT_EQ(report["probe"]["audio"].size(), 2u);
    EXPECT_EQ(audioEntry(report, 0)["declaredAs"], 1);
    const json undeclared = audioEntry(report, 1);
    EXPECT_TRUE(undeclared["declaredAs"].is_null());
    EXPECT_EQ(undeclared["channels"], 6);
    // No declared attributes, so there is nothing to compare with: null, not false.
    EXPECT_TRUE(undeclared["matchesAttributes"].is_null());
    EXPECT_TRUE(subtitleEntry(report, 1)["declaredAs"].is_null());
    EXPECT_EQ(subtitleEntry(report, 1)["forcedPictures"], 1);
    // Listed, never counted: the count covers declared streams alone.
    EXPECT_EQ(report["probe"]["suggestedCount"], 1);
    EXPECT_EQ(report["probe"]["suggestedSubtitleCount"], 1);
}

TEST_F(PatchedDisc, AMisstatedChannelCountIsFlagged) {
    // Audio 2's entry says 2 channels for the 5.1 stream.
    ifo[audioAttributes(2) + 1] = static_cast<char>((ifo[audioAttributes(2) + 1] & ~0x07) | 0x01);
    save();
    const json report = probe(disc, 1);
    EXPECT_EQ(audioEntry(report, 0)["matchesAttributes"], true);
    EXPECT_EQ(audioEntry(report, 1)["matchesAttributes"], false);
    EXPECT_EQ(audioEntry(report, 1)["channels"], 6);
    // A mismatch still counts the stream as found in the VOB.
    EXPECT_EQ(report["lists"][1]["inVob"], true);

    const fixtures::CommandResult plain =
        fixtures::runCommand(std::string(TROVIK_CLI) + " '" + disc + "' --probe");
    // The text form names what the VOB actually holds.
    EXPECT_NE(plain.out.find("Аудио дорожка № 2: в VOB другое: AC-3 5.1 48 кГц\n"),
              std::string::npos)
        << plain.out;
}

// Every file's bytes and times, to the nanosecond.
struct FileState {
    std::string bytes;
    timespec mtime;
    timespec ctime;
    // timespec has no operator==, so seconds and nanoseconds are compared one by one; access time
    // is left out, since reading changes it.
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Records every entry, directories included; lstat reports symlinks themselves, and only regular
// files get their bytes read.
std::map<std::string, FileState> stateOf(const std::string& folder) {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        // Changing a directory's entries changes its times, so a file made and then removed still
        // shows up.
        EXPECT_EQ(lstat(entry.path().c_str(), &st), 0);
        FileState& file = files[entry.path().string()];
        file.mtime = st.st_mtim;
        file.ctime = st.st_ctim;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            file.bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

// Probes all four title sets of both the folder and the image before comparing states.
TEST(ProbeDisc, ChangesNoByteAndNoTime) {
    fixtures::TempFolder folder;
    fs::copy(kDisc, folder.path() + "/disc", fs::copy_options::recursive);
    fs::copy(kImage, folder.path() + "/probe.iso");
    const auto before = stateOf(folder.path());
    for (const std::string& disc : {folder.path() + "/disc", folder.path() + "/probe.iso"}) {
        for (int set = 1; set <= 4; ++set) probe(disc, set);
    }
    const auto after = stateOf(folder.path());
    ASSERT_EQ(after.size(), before.size());  // no journal, no file of any kind
    for (const auto& [name, state] : before) {
        // at() throws if a name is gone, which gtest reports as a failure.
        EXPECT_TRUE(after.at(name) == state) << name;
    }
}

}  // namespace
