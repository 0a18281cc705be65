// The tables of information files followed from their pointers, built here byte by byte from
// the published tables: a title set's program chains, the menus' language units, a chain's
// commands, the Video Manager's attribute records, and pointers that lead outside the file.

#include "ifo/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "support/expect_error.h"

namespace {

using ifo::Bytes;
using ifo::ChainCommand;
using ifo::CheckedBytes;

constexpr std::uint64_t kSector = 2048;

class InformationFile {
  public:
    // Its identifier first, as in every information file: a table whose sector is 0 must not
    // be read from there.
    explicit InformationFile(std::size_t sectors) : bytes(sectors * kSector, 0) {
        const std::string identifier = "DVDVIDEO-VTS";
        std::copy(identifier.begin(), identifier.end(), bytes.begin());
    }
    void u8(std::uint64_t at, std::uint8_t value) { bytes.at(at) = value; }
    void u16(std::uint64_t at, std::uint16_t value) {
        u8(at, static_cast<std::uint8_t>(value >> 8));
        u8(at + 1, static_cast<std::uint8_t>(value));
    }
    void u32(std::uint64_t at, std::uint32_t value) {
        u16(at, static_cast<std::uint16_t>(value >> 16));
        u16(at + 2, static_cast<std::uint16_t>(value));
    }
    // A program chain table (or language unit) at `table`: one search pointer per chain, its
    // category byte and the chain's offset from the table.
    void chainTable(std::uint64_t table,
                    const std::vector<std::pair<std::uint8_t, std::uint32_t>>& chains) {
        u16(table, static_cast<std::uint16_t>(chains.size()));
        for (std::size_t i = 0; i < chains.size(); ++i) {
            u8(table + 8 + 8 * i, chains[i].first);
            u32(table + 8 + 8 * i + 4, chains[i].second);
        }
    }
    CheckedBytes checked() const { return CheckedBytes(bytes, "VTS_01_0.IFO"); }
    Bytes bytes;
};

TEST(Tables, ProgramChainsFollowTheTitleSetsTable) {
    InformationFile vts(3);
    vts.u32(0xCC, 1);  // VTS_PGCIT in sector 1
    vts.chainTable(kSector, {{0x81, 0x100}, {0x00, 0x200}, {0x82, 0x400}});
    const std::vector<ifo::ProgramChain> chains = ifo::programChains(vts.checked());
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0].position, kSector + 0x100);
    EXPECT_TRUE(chains[0].entry);
    EXPECT_EQ(chains[1].position, kSector + 0x200);
    EXPECT_FALSE(chains[1].entry);
    EXPECT_EQ(chains[2].position, kSector + 0x400);
    EXPECT_TRUE(chains[2].entry);

    // A chain whose header would run past the file's end.
    vts.chainTable(kSector, {{0x81, 2 * kSector - 0x10}});
    fixtures::expectError<ifo::Error>([&] { ifo::programChains(vts.checked()); },
                                      ifo::kPointsOutside, "VTS_01_0.IFO");
    // A table past the file's end.
    vts.u32(0xCC, 9);
    EXPECT_THROW(ifo::programChains(vts.checked()), ifo::Error);
}

// The longest title of a title set: the scan times the title set by it and the samples come
// from it, so a chain no title enters never counts, however long it plays.
TEST(Tables, LongestTitleIsTheEntryChainThatPlaysLongest) {
    const ifo::PlaybackTime none{};
    const ifo::PlaybackTime hour{0x01, 0x00, 0x00, 0x40};
    const ifo::PlaybackTime twoHours{0x02, 0x00, 0x00, 0x40};
    const ifo::PlaybackTime hourAndFrames{0x01, 0x00, 0x00, 0x52};  // 25 per second, 12 frames
    const ifo::PlaybackTime hourAt30{0x01, 0x00, 0x00, 0xC0};       // only the rate is higher
    struct Case {
        const char* what;
        std::vector<ifo::ChainTiming> chains;
        std::optional<std::size_t> longest;
    };
    const std::vector<Case> cases = {
        {"a longer chain no title enters", {{true, hour}, {false, twoHours}}, 0},
        {"the longer of two titles", {{true, hour}, {true, twoHours}}, 1},
        {"frames decide within a second", {{true, hourAndFrames}, {true, hour}}, 0},
        {"frames decide after the first", {{true, hour}, {true, hourAndFrames}}, 1},
        {"the rate is no part of the time", {{true, hour}, {true, hourAt30}}, 0},
        {"the first of equals", {{false, none}, {true, hour}, {true, hour}}, 1},
        {"a title of no time", {{false, hour}, {true, none}}, 1},
        {"no title at all", {{false, hour}, {false, twoHours}}, std::nullopt},
        {"no chains", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ifo::longestTitle(c.chains), c.longest) << c.what;
}

TEST(Tables, LongestTitleReadsTheChainsPlaybackTimes) {
    InformationFile vts(3);
    vts.u32(0xCC, 1);
    vts.chainTable(kSector, {{0x81, 0x100}, {0x01, 0x200}, {0x82, 0x300}});
    const auto time = [&](std::uint32_t chain, std::uint32_t hhmmssff) {
        vts.u32(kSector + chain + 4, hhmmssff);
    };
    time(0x100, 0x00203040);
    time(0x200, 0x05000040);  // no title's entry
    time(0x300, 0x00203041);
    EXPECT_EQ(ifo::longestTitle(vts.checked()), 2u);
    const ifo::PlaybackTime played =
        ifo::playbackTime(vts.checked(), ifo::programChains(vts.checked())[2]);
    EXPECT_EQ(std::make_tuple(played.hours, played.minutes, played.seconds, played.frames),
              std::make_tuple(0x00, 0x20, 0x30, 0x41));
}

// Which stream of the VOBs a title set plays for each stream number: the control entry of the
// first chain, in the table's order, that marks the number available, whether or not a title
// enters by it.
TEST(Tables, AvailableControlsAreTheFirstChainsThatMarkEachStream) {
    InformationFile vts(3);
    vts.u32(0xCC, 1);
    vts.chainTable(kSector, {{0x01, 0x100}, {0x81, 0x200}});
    const std::uint64_t first = kSector + 0x100, second = kSector + 0x200;
    vts.u16(first + 12, 0x8200);                 // audio 1: VOB stream 2
    vts.u16(second + 12, 0x8500);                // audio 1 again: the first chain's stands
    vts.u16(second + 14, 0x8300);                // audio 2: VOB stream 3
    vts.u16(first + 16, 0x0100);                 // audio 3: not available
    vts.u32(second + 0x1C, 0x85000000);          // subpicture 1
    vts.u32(first + 0x1C + 4 * 31, 0x9F000000);  // subpicture 32, the last entry
    const auto audio = ifo::availableControls(vts.checked(), ifo::StreamControl::kAudio, 8);
    ASSERT_EQ(audio.size(), 8u);
    EXPECT_EQ(audio[0], 0x8200u);
    EXPECT_EQ(audio[1], 0x8300u);
    EXPECT_EQ(audio[2], std::nullopt);
    EXPECT_EQ(ifo::audioVobStream(*audio[0]), 2);
    const auto subpictures =
        ifo::availableControls(vts.checked(), ifo::StreamControl::kSubpicture, 32);
    ASSERT_EQ(subpictures.size(), 32u);
    EXPECT_EQ(subpictures[0], 0x85000000u);
    EXPECT_EQ(subpictures[31], 0x9F000000u);
    EXPECT_EQ(std::count(subpictures.begin(), subpictures.end(), std::nullopt), 30);
}

TEST(Tables, MenuChainsOfAllLanguageUnitsEachOnce) {
    InformationFile vts(4);
    vts.u32(0xD0, 1);  // VTSM_PGCI_UT in sector 1
    const std::uint64_t table = kSector;
    vts.u16(table, 2);           // two language units
    vts.u32(table + 12, 0x100);  // unit 1
    vts.u32(table + 20, 0x300);  // unit 2
    // Unit 1: the root menu's entry chain, a chain of it that is no entry, the title menu's;
    // unit 2 shares the root menu's chain (offsets are from each unit).
    vts.chainTable(table + 0x100, {{0x83, 0x400}, {0x03, 0x500}, {0x82, 0x600}});
    vts.chainTable(table + 0x300, {{0x83, 0x200}, {0x82, 0x700}});
    const CheckedBytes file = vts.checked();

    EXPECT_EQ(
        ifo::menuProgramChains(file, 0xD0),
        (std::vector<std::uint64_t>{table + 0x500, table + 0x600, table + 0x700, table + 0xA00}));
    EXPECT_EQ(ifo::menuEntryChains(file, 0xD0, 3), (std::vector<std::uint64_t>{table + 0x500}));
    EXPECT_EQ(ifo::menuEntryChains(file, 0xD0, 2),
              (std::vector<std::uint64_t>{table + 0x700, table + 0xA00}));
    EXPECT_TRUE(ifo::menuEntryChains(file, 0xD0, 4).empty());

    // No menus: the table's sector is 0.
    vts.u32(0xD0, 0);
    EXPECT_TRUE(ifo::menuProgramChains(vts.checked(), 0xD0).empty());
    EXPECT_TRUE(ifo::menuEntryChains(vts.checked(), 0xD0, 3).empty());

    // A chain whose header would run past the file's end.
    vts.u32(0xD0, 1);
    vts.chainTable(table + 0x300, {{0x83, 0x200}, {0x82, 4 * kSector - table - 0x300 - 0x10}});
    EXPECT_THROW(ifo::menuProgramChains(vts.checked(), 0xD0), ifo::Error);
    EXPECT_THROW(ifo::menuEntryChains(vts.checked(), 0xD0, 2), ifo::Error);
    // A unit that points past the file.
    vts.u32(table + 20, 4 * kSector);
    EXPECT_THROW(ifo::menuProgramChains(vts.checked(), 0xD0), ifo::Error);
    EXPECT_THROW(ifo::menuEntryChains(vts.checked(), 0xD0, 2), ifo::Error);
}

TEST(Tables, ChainCommandsArePreThenPostThenCell) {
    InformationFile vts(1);
    const std::uint64_t chain = 0x100;
    vts.u16(chain + 2, 0x0101);    // one program, one cell
    vts.u16(chain + 0xE4, 0x204);  // the command table, from the chain's start
    const std::uint64_t table = chain + 0x204;
    vts.u16(table, 2);      // pre-commands
    vts.u16(table + 2, 1);  // post-commands
    vts.u16(table + 4, 1);  // cell commands
    const std::vector<ChainCommand> commands = ifo::chainCommands(vts.checked(), chain);
    const std::vector<std::tuple<ChainCommand::Kind, int, std::uint64_t>> expected = {
        {ChainCommand::kPre, 1, table + 8},
        {ChainCommand::kPre, 2, table + 16},
        {ChainCommand::kPost, 1, table + 24},
        {ChainCommand::kCell, 1, table + 32}};
    std::vector<std::tuple<ChainCommand::Kind, int, std::uint64_t>> found;
    for (const ChainCommand& c : commands) found.emplace_back(c.kind, c.index, c.position);
    EXPECT_EQ(found, expected);

    // The last command starting 4 bytes before the file's end.
    vts.u16(table + 4, (kSector - 4 - (table + 8)) / 8 + 1 - 3);
    EXPECT_THROW(ifo::chainCommands(vts.checked(), chain), ifo::Error);
    // No command table.
    vts.u16(chain + 0xE4, 0);
    EXPECT_TRUE(ifo::chainCommands(vts.checked(), chain).empty());
}

TEST(Tables, AttributeRecordsOfTheTitleSetsTheTableCovers) {
    InformationFile vmg(3);
    vmg.u32(0xD0, 1);  // VMG_VTS_ATRT in sector 1
    vmg.u16(kSector, 2);
    vmg.u32(kSector + 8, 0x10);
    vmg.u32(kSector + 12, 0x400);
    const CheckedBytes file(vmg.bytes, "VIDEO_TS.IFO");
    EXPECT_EQ(ifo::attributeRecord(file, 1), kSector + 0x10);
    EXPECT_EQ(ifo::attributeRecord(file, 2), kSector + 0x400);
    try {
        ifo::attributeRecord(file, 3);
        ADD_FAILURE() << "title set 3 is not in the table";
    } catch (const ifo::Error& e) {
        EXPECT_EQ(e.file(), "VIDEO_TS.IFO");
    }
    // A record whose subpicture attributes would lie past the file's end.
    vmg.u32(kSector + 12, 2 * kSector - 0x100);
    EXPECT_THROW(ifo::attributeRecord(CheckedBytes(vmg.bytes, "VIDEO_TS.IFO"), 2), ifo::Error);
}

TEST(Tables, InformationFilesBeginWithTheirIdentifier) {
    const std::string vts = "DVDVIDEO-VTS";
    Bytes bytes(vts.begin(), vts.end());
    bytes.resize(64);
    const CheckedBytes file(bytes, "VTS_01_0.IFO");
    EXPECT_NO_THROW(ifo::checkIdentifier(file, "DVDVIDEO-VTS"));
    EXPECT_THROW(ifo::checkIdentifier(file, "DVDVIDEO-VMG"), ifo::Error);
    const Bytes shorter(vts.begin(), vts.begin() + 5);
    EXPECT_THROW(ifo::checkIdentifier(CheckedBytes(shorter, "VTS_01_0.IFO"), vts), ifo::Error);
}

}  // namespace
