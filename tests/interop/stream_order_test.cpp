// The streams' order edited through trovik-cli on the order discs (three audio streams, tones
// of 300, 400 and 500 Hz, en de fr; subtitles de fr; some carrying the streams in general
// registers as commercial discs do), judged by libdvdnav playing the disc as a player does
// (dvd_nav_play: the stream it makes active, whose packets are decoded by ffmpeg and measured), by
// lsdvd, by libdvdread (dvd_title_sets) and by the files' bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "editing/write_summary.h"
#include "ifo/vm_command.h"
#include "reader_output.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fixtures::CommandResult;
using fixtures::runCommand;

const std::string kDiscs = TROVIK_REAL_DISCS;

// The strongest frequency, by 10 Hz from 200 to 800 Hz, of mono 16-bit samples at 48 kHz
// (Goertzel's power at each), over 0.2 s after the first 0.1 s.
int strongestFrequency(const fixtures::Bytes& pcm) {
    std::vector<double> samples;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8));
    }
    if (samples.size() < 14400) return 0;
    int best = 0;
    double bestPower = -1;
    for (int f = 200; f <= 800; f += 10) {
        const double coefficient = 2 * std::cos(2 * M_PI * f / 48000.0);
        double s1 = 0, s2 = 0;
        for (std::size_t i = 4800; i < 14400; ++i) {
            const double s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) bestPower = power, best = f;
    }
    return best;
}

// The "warning:" lines of a reader's output.
std::set<std::string> warnings(const std::string& output) {
    std::set<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("warning:")) found.insert(line);
    }
    return found;
}

// A copy of an authored order disc.
class OrderDisc {
  public:
    explicit OrderDisc(const std::string& name) {
        fs::copy(kDiscs + "/" + name + "/VIDEO_TS", disc);
        before = fixtures::readFolder(disc);
    }

    CommandResult cli(const std::string& arguments) const {
        return runCommand(std::string(TROVIK_CLI) + " " + disc + " " + arguments);
    }
    void write(const std::string& arguments) const {
        const CommandResult result = cli(arguments + " --write");
        ASSERT_EQ(result.status, 0) << arguments << "\n" << result.err;
    }

    // What libdvdnav plays after pressing `buttons` (none: the title as the disc starts it):
    // the active stream and its tone.
    struct Played {
        int stream;
        int frequency;
        bool operator==(const Played&) const = default;
    };
    Played play(const std::string& buttons = "", const std::string& language = "") const {
        const std::string mpeg = work.file("played.mp2"), pcm = work.file("played.pcm");
        const std::string out =
            fixtures::outputOf(std::string(TROVIK_NAV_PLAY) + " " + disc + " " + mpeg + " " +
                               buttons + (language.empty() ? "" : " lang=" + language));
        subtitle = out.substr(out.find("subtitle ") + 9);
        fixtures::outputOf("ffmpeg -loglevel error -y -f mp3 -i " + mpeg +
                           " -ac 1 -ar 48000 -f s16le -acodec pcm_s16le " + pcm);
        return {std::atoi(out.substr(out.find(' ') + 1).c_str()),
                strongestFrequency(fixtures::readFile(pcm))};
    }
    std::string lsdvd() const { return fixtures::outputOf("lsdvd -a -s " + disc + " 2>/dev/null"); }

    fixtures::TempFolder work;
    std::string disc = work.file("VIDEO_TS");
    // The subtitle stream the last play made active: "1\n", "1 hidden\n".
    mutable std::string subtitle;
    fixtures::FolderFiles before;
};

std::ostream& operator<<(std::ostream& out, const OrderDisc::Played& p) {
    return out << "stream " << p.stream << " at " << p.frequency << " Hz";
}

TEST(StreamOrder, TheDefaultAudioStreamIsWhatLibdvdnavStartsWith) {
    // Without start commands, and with a title whose pre-commands select the first stream.
    for (const std::string name : {"order-menu", "order-start"}) {
        SCOPED_TRACE(name);
        OrderDisc disc(name);
        EXPECT_EQ(disc.play(), (OrderDisc::Played{0, 300}));
        disc.write("--default-audio 3");
        EXPECT_EQ(disc.play(), (OrderDisc::Played{2, 500}));
        EXPECT_NE(disc.lsdvd().find("Audio: 1, Language: fr"), std::string::npos) << disc.lsdvd();
    }
}

TEST(StreamOrder, AnOrderWithoutDefaultChangesNoSelection) {
    OrderDisc disc("order-start");
    disc.write("--audio-order 3,1,2");
    // "audio=0;" now names the first stream under its new number, 2.
    EXPECT_EQ(disc.play(), (OrderDisc::Played{0, 300}));
    const std::string listed = disc.lsdvd();
    const std::size_t fr = listed.find("Audio: 1, Language: fr"),
                      en = listed.find("Audio: 2, Language: en"),
                      de = listed.find("Audio: 3, Language: de");
    EXPECT_TRUE(fr != std::string::npos && en != std::string::npos && de != std::string::npos)
        << listed;
}

TEST(StreamOrder, TheDiscsFirstPlaySelectionKeepsItsStream) {
    // One title set: the Video Manager's selections can only name its streams.
    OrderDisc disc("order-first-play");
    ASSERT_EQ(disc.play(), (OrderDisc::Played{2, 500}));
    disc.write("--audio-order 2,3,1");
    EXPECT_EQ(disc.play(), (OrderDisc::Played{2, 500}));
    EXPECT_NE(fixtures::readFolder(disc.disc).at("VIDEO_TS.IFO"), disc.before.at("VIDEO_TS.IFO"));
}

TEST(StreamOrder, EachMenuButtonGivesTheStreamItGaveBefore) {
    OrderDisc disc("order-menu");
    // Button 1 selects stream 3; button 2, after it, compares and selects stream 2. (Button 2
    // alone selects nothing: the title then starts with whichever stream is number 1.)
    const std::vector<std::string> presses = {"1", "1,2"};
    std::vector<OrderDisc::Played> authored;
    for (const std::string& buttons : presses) authored.push_back(disc.play(buttons));
    ASSERT_EQ(authored[0], (OrderDisc::Played{2, 500}));
    ASSERT_EQ(authored[1], (OrderDisc::Played{1, 400}));
    for (const std::string order : {"--default-audio 3", "--audio-order 2,3,1 --sub-order 2,1"}) {
        SCOPED_TRACE(order);
        OrderDisc edited("order-menu");
        const CommandResult preview = edited.cli(order);
        EXPECT_NE(preview.out.find("Команд выбора дорожки будет исправлено: 2 в программах, "),
                  std::string::npos)
            << preview.out;
        edited.write(order);
        for (std::size_t i = 0; i < presses.size(); ++i) {
            EXPECT_EQ(edited.play(presses[i]).frequency, authored[i].frequency) << presses[i];
        }
        // The button's command lives in the menu's navigation packs.
        EXPECT_NE(fixtures::readFolder(edited.disc).at("VTS_01_0.VOB"),
                  edited.before.at("VTS_01_0.VOB"));
    }
}

TEST(StreamOrder, SubtitlesAndTheJsonFollowTheOrder) {
    OrderDisc disc("order-menu");
    const CommandResult shown = disc.cli("--json --default-sub 2 --audio-order 2,3,1");
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json state = nlohmann::json::parse(shown.out);
    EXPECT_EQ(state["subtitles"][0]["from"], 2);
    EXPECT_EQ(state["subtitles"][0]["vobStream"], 1);
    EXPECT_EQ(state["subtitles"][0]["code"], "fr");
    EXPECT_EQ(state["lists"][0]["from"], 2);
    EXPECT_EQ(state["lists"][0]["vobStream"], 1);
    EXPECT_EQ(state["lists"][2]["vobStream"], 0);
    EXPECT_TRUE(state["lists"][3]["vobStream"].is_null());

    const std::set<std::string> warned = warnings(fixtures::titleSets(disc.disc));
    disc.write("--default-sub 2 --audio-order 2,3,1");
    EXPECT_EQ(fixtures::outputOf(std::string(TROVIK_NAV) + " " + disc.disc + " 1 subs"),
              "0 fr\n1 de\n");
    EXPECT_EQ(fixtures::outputOf(std::string(TROVIK_NAV) + " " + disc.disc + " 1 audio"),
              "0 de\n1 fr\n2 en\n");
    // libdvdread reads the new order in the title set and in the Video Manager's copy.
    EXPECT_EQ(fixtures::outputOf(std::string(TROVIK_READER) + " " + disc.disc),
              "vts 1 3 de fr en\nvmg 1 3 de fr en\n");
    // libdvdread finds nothing new to warn of.
    for (const std::string& warning : warnings(fixtures::titleSets(disc.disc))) {
        EXPECT_TRUE(warned.count(warning)) << warning;
    }
    const fixtures::FolderFiles files = fixtures::readFolder(disc.disc);
    EXPECT_EQ(files.at("VTS_01_0.IFO"), files.at("VTS_01_0.BUP"));
    EXPECT_EQ(files.at("VIDEO_TS.IFO"), files.at("VIDEO_TS.BUP"));
}

TEST(StreamOrder, StreamsCarriedInRegistersAreFollowed) {
    // First play (or the disc's title menu) stores stream 1 in g12 and subtitle 1 shown in
    // g11; the title set menu's buttons store audio 2, and audio 3 with subtitle 2; the title
    // selects from them and stores them back.
    for (const std::string name : {"order-registers", "order-disc-menu"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> presses = {"", "1", "2"};
        OrderDisc authored(name);
        std::vector<OrderDisc::Played> before;
        std::vector<std::string> subtitles;
        for (const std::string& buttons : presses) {
            before.push_back(authored.play(buttons));
            subtitles.push_back(authored.subtitle);
        }
        ASSERT_EQ(before, (std::vector<OrderDisc::Played>{{0, 300}, {1, 400}, {2, 500}}));
        ASSERT_EQ(subtitles, (std::vector<std::string>{"0\n", "0\n", "1\n"}));
        for (const auto& [options, start, sub] :
             {std::tuple{"--default-audio 3", 500, "0\n"},
              std::tuple{"--default-audio 2", 400, "0\n"},
              std::tuple{"--default-sub 2", 300, "1\n"},
              std::tuple{"--default-audio 3 --default-sub 2", 500, "1\n"}}) {
            SCOPED_TRACE(options);
            OrderDisc disc(name);
            disc.write(options);
            // Pressing nothing, the title starts with the chosen streams.
            EXPECT_EQ(disc.play().frequency, start);
            EXPECT_EQ(disc.subtitle, sub);
            // Each button plays what it played before; button 1, choosing no subtitle, keeps the
            // one first play chose.
            for (std::size_t i = 1; i < presses.size(); ++i) {
                EXPECT_EQ(disc.play(presses[i]).frequency, before[i].frequency) << presses[i];
                EXPECT_EQ(disc.subtitle, i == 1 ? std::string(sub) : subtitles[i]) << presses[i];
            }
            const CommandResult undone = disc.cli("--undo");
            ASSERT_EQ(undone.status, 0) << undone.err;
            EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
        }
    }
}

TEST(StreamOrder, SelectionsGuardedByTheirConditionsKeepTheirStreams) {
    // Buttons 1 and 2 set g1, which the title's Gotos test; or the player's language.
    struct Way {
        const char* disc;
        std::string buttons, language;
    };
    for (const Way& way :
         {Way{"order-goto", "", ""}, Way{"order-goto", "1", ""}, Way{"order-goto", "2", ""},
          Way{"order-language", "", "de"}, Way{"order-language", "", "fr"}}) {
        SCOPED_TRACE(std::string(way.disc) + " " + way.buttons + " " + way.language);
        OrderDisc disc(way.disc);
        const int authored = disc.play(way.buttons, way.language).frequency;
        disc.write("--default-audio 3");
        EXPECT_EQ(disc.play(way.buttons, way.language).frequency, authored);
    }
}

TEST(StreamOrder, TheFirstPlaysSelectionFollowsTheDefault) {
    // "audio=2;" in first play, and "g0=1; audio=g0;" in the title's pre-commands.
    for (const auto& [name, options, frequency] :
         {std::tuple{"order-first-play", "--default-audio 1", 300},
          std::tuple{"order-first-play", "--default-audio 2", 400},
          std::tuple{"order-indirect", "--default-audio 3", 500},
          std::tuple{"order-indirect", "--default-audio 1", 300}}) {
        SCOPED_TRACE(std::string(name) + " " + options);
        OrderDisc disc(name);
        disc.write(options);
        EXPECT_EQ(disc.play().frequency, frequency);
    }
}

TEST(StreamOrder, ArithmeticOnAStreamRegisterIsRefusedNamingEachCommand) {
    OrderDisc disc("order-arithmetic");
    const CommandResult refused = disc.cli("--default-audio 2 --write");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("VTS_01_0.IFO"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(ifo::kStreamArithmetic +
                               ": PGC фильма 1, посткоманда 2, PGC фильма 1, посткоманда 4"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
    // The languages can still be written.
    disc.write("--lang 1=ru");
    EXPECT_NE(disc.lsdvd().find("Audio: 1, Language: ru"), std::string::npos);
}

TEST(StreamOrder, ADefaultThePlayerStartsWithAlreadyWritesNothing) {
    OrderDisc disc("order-start");
    const CommandResult result = disc.cli("--default-audio 1 --write");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("Все изменения записаны"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(editing::kNothingWritten), std::string::npos) << result.out;
    EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
}

TEST(StreamOrder, WhatThePlayerWillStartWithIsWhatItStartsWithAfterTheWrite) {
    // Pressing the highlighted button of each menu: button 1 of order-registers and order-goto
    // chooses the second audio stream.
    const auto starts = [](const nlohmann::json& start) {
        return start.is_null() ? std::string("null") : start.dump();
    };
    for (const auto& [name, options, now, planned] :
         {std::tuple{"order-registers", "--default-audio 3 --default-sub 2",
                     R"({"audio":2,"subtitle":1})", R"({"audio":3,"subtitle":1})"},
          std::tuple{"order-first-play", "--default-audio 1", R"({"audio":3,"subtitle":null})",
                     R"({"audio":1,"subtitle":null})"},
          std::tuple{"order-goto", "--default-audio 3", R"({"audio":2,"subtitle":null})",
                     R"({"audio":3,"subtitle":null})"}}) {
        SCOPED_TRACE(std::string(name) + " " + options);
        OrderDisc disc(name);
        const CommandResult shown = disc.cli(std::string("--json ") + options);
        ASSERT_EQ(shown.status, 0) << shown.err;
        const nlohmann::json before = nlohmann::json::parse(shown.out);
        EXPECT_EQ(starts(before["startsWith"]), now);
        EXPECT_EQ(starts(before["plannedStartsWith"]), planned);
        disc.write(options);
        const nlohmann::json after = nlohmann::json::parse(disc.cli("--json").out);
        EXPECT_EQ(starts(after["startsWith"]), planned);
        EXPECT_TRUE(after["plannedStartsWith"].is_null());
    }
    // The Gotos keep the highlighted button's stream: the log says the write leaves it.
    OrderDisc disc("order-goto");
    EXPECT_NE(disc.cli("--default-audio 3").out.find("Запись не изменит, с чего начнёт плеер"),
              std::string::npos);
}

TEST(StreamOrder, UsageErrorsWriteNothing) {
    OrderDisc disc("order-menu");
    for (const std::string options :
         {"--audio-order 1,1,2", "--audio-order 1,2", "--audio-order 1,2,3,4", "--default-audio 4",
          "--default-audio 0", "--sub-order 3,1", "--default-sub 3", "--audio-order 2,x,1"}) {
        const CommandResult result = disc.cli(options + " --write");
        EXPECT_EQ(result.status, 2) << options << "\n" << result.err;
    }
    EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
}

TEST(StreamOrder, UndoRestoresEveryFileVobsIncluded) {
    OrderDisc disc("order-menu");
    disc.write("--default-audio 3 --sub-order 2,1");
    ASSERT_NE(fixtures::readFolder(disc.disc), disc.before);
    const CommandResult undone = disc.cli("--undo");
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
}

TEST(StreamOrder, AWriteKilledAtItsVobPatchIsRolledBack) {
    OrderDisc disc("order-menu");
    const std::string vob = fs::canonical(disc.disc + "/VTS_01_0.VOB").string();
    const CommandResult killed =
        runCommand("strace -f -qq -o /dev/null -P " + vob +
                   " -e trace=pwrite64 -e inject=pwrite64:signal=SIGKILL:when=1 " + TROVIK_CLI +
                   " " + disc.disc + " --default-audio 3 --write");
    ASSERT_NE(killed.status, 0) << killed.out;
    ASSERT_TRUE(fs::exists(disc.disc + "/trovik-unfinished-write.journal"));
    ASSERT_NE(fixtures::readFolder(disc.disc), disc.before);
    const CommandResult scanned = disc.cli("");
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    EXPECT_EQ(fixtures::readFolder(disc.disc), disc.before);
}

TEST(StreamOrder, AWriteReadsEachNavigationPackOnce) {
    OrderDisc disc("order-registers");
    const std::string vob = fs::canonical(disc.disc + "/VTS_01_0.VOB").string();
    const std::string trace = disc.work.file("reads.txt");
    const CommandResult written =
        runCommand("strace -f -qq -e trace=pread64 -P " + vob + " -o " + trace + " " + TROVIK_CLI +
                   " " + disc.disc + " --default-audio 3 --write");
    ASSERT_EQ(written.status, 0) << written.err;
    std::istringstream lines(fixtures::outputOf("cat " + trace));
    std::multiset<std::string> sectors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("pread64(") == std::string::npos) continue;
        sectors.insert(line.substr(line.rfind(',') + 1));
    }
    ASSERT_FALSE(sectors.empty());
    for (const std::string& sector : sectors) EXPECT_EQ(sectors.count(sector), 1u) << sector;
}

TEST(StreamOrder, AnImageGetsItsVobsPatchedToo) {
    fixtures::TempFolder work;
    const std::string image = work.file("disc.iso");
    fs::copy_file(kDiscs + "/images/order-menu.iso", image);
    const CommandResult written =
        runCommand(std::string(TROVIK_CLI) + " " + image + " --default-audio 3 --write");
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string out = fixtures::outputOf(std::string(TROVIK_NAV_PLAY) + " " + image + " " +
                                               work.file("a.mp2") + " 1");
    // Button 1 still selects the 500 Hz stream, now number 1.
    EXPECT_EQ(out.substr(0, 8), "audio 2 ");
}

}  // namespace
