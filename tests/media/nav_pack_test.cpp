// The button commands of navigation packs as libdvdread's navRead_PCI reads them, and where
// their DSI lies, on the menus of real discs and of the discs authored here with dvdauthor.

#include "ifo/nav_pack.h"

#include <dvdread/nav_read.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "ifo/error.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSector = 2048;
// Pack header (14), system header (24), PCI packet header (6) and its substream byte: where a
// navigation pack's PCI begins, as libdvdnav hands it to navRead_PCI.
constexpr std::size_t kPci = 0x2D;

using CommandBytes = std::array<std::uint8_t, 8>;

bool navigationPack(const ifo::Bytes& s) {
    const auto code = [&](std::size_t at, std::uint8_t id) {
        return s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1 && s[at + 3] == id;
    };
    return code(0, 0xBA) && (s[13] & 0x07) == 0 && code(14, 0xBB) && code(38, 0xBF) && s[44] == 0;
}

// The commands libdvdread finds for the buttons the pack's highlight information declares.
std::vector<CommandBytes> libdvdreadCommands(ifo::Bytes sector) {
    pci_t pci;
    navRead_PCI(&pci, sector.data() + kPci);
    std::vector<CommandBytes> commands;
    if ((pci.hli.hl_gi.hli_ss & 0x03) == 0) return commands;
    const int groups = pci.hli.hl_gi.btngr_ns == 0 ? 1 : pci.hli.hl_gi.btngr_ns;
    const int perGroup = 36 / groups;
    const int buttons = std::min<int>(pci.hli.hl_gi.btn_ns, perGroup);
    for (int g = 0; g < groups; ++g) {
        for (int b = 0; b < buttons; ++b) {
            CommandBytes bytes;
            std::copy_n(pci.hli.btnit[g * perGroup + b].cmd.bytes, 8, bytes.begin());
            commands.push_back(bytes);
        }
    }
    return commands;
}

std::vector<CommandBytes> ourCommands(const ifo::Bytes& sector) {
    std::vector<CommandBytes> commands;
    for (const std::uint64_t at : ifo::buttonCommands(ifo::CheckedBytes(sector, "VOB"))) {
        CommandBytes bytes;
        std::copy_n(sector.begin() + static_cast<long>(at), 8, bytes.begin());
        commands.push_back(bytes);
    }
    return commands;
}

// Calls `each(where, sector)` for every sector of every VOB under `root`.
template <typename Each>
void forEachSector(const fs::path& root, Each each) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        if (!entry.is_regular_file() || !name.ends_with(".VOB")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        ifo::Bytes sector(kSector);
        for (std::size_t n = 0; in.read(reinterpret_cast<char*>(sector.data()), kSector); ++n)
            each(entry.path().string() + ", sector " + std::to_string(n), sector);
    }
}

// Every navigation pack of every VOB under `root` read both ways; the buttons seen.
std::size_t compareUnder(const fs::path& root) {
    std::size_t buttons = 0;
    forEachSector(root, [&](const std::string& where, const ifo::Bytes& sector) {
        SCOPED_TRACE(where);
        if (!navigationPack(sector)) {
            EXPECT_THROW(ifo::buttonCommands(ifo::CheckedBytes(sector, "VOB")), ifo::Error);
            EXPECT_THROW(ifo::dsiStart(ifo::CheckedBytes(sector, "VOB")), ifo::Error);
            return;
        }
        // Where libdvdread's readers take DSI from.
        EXPECT_EQ(ifo::dsiStart(ifo::CheckedBytes(sector, "VOB")), std::uint64_t{DSI_START_BYTE});
        const std::vector<CommandBytes> expected = libdvdreadCommands(sector);
        EXPECT_EQ(ourCommands(sector), expected);
        buttons += expected.size();
    });
    return buttons;
}

// The first navigation pack with buttons under `root`.
ifo::Bytes packWithButtons(const fs::path& root) {
    ifo::Bytes found;
    forEachSector(root, [&](const std::string&, const ifo::Bytes& sector) {
        if (found.empty() && navigationPack(sector) && !libdvdreadCommands(sector).empty())
            found = sector;
    });
    return found;
}

TEST(NavPack, GroupsShareTheEntriesAndCountsPastAGroupStopAtIt) {
    ifo::Bytes pack = packWithButtons(fs::path(TROVIK_REAL_DISCS) / "order-menu");
    ASSERT_FALSE(pack.empty());
    // The button groups (bits 5 … 4 of PCI byte 0x6E) and the button count (byte 0x71).
    const auto declare = [&](int groups, int buttons) {
        pack[kPci + 0x6E] = static_cast<std::uint8_t>((pack[kPci + 0x6E] & ~0x30) | groups << 4);
        pack[kPci + 0x71] = static_cast<std::uint8_t>(buttons);
    };
    const std::pair<int, int> declared[] = {{2, 30}, {3, 12}, {0, 20}, {1, 2}};
    const std::size_t commands[] = {36, 36, 20, 2};
    for (std::size_t i = 0; i < std::size(declared); ++i) {
        SCOPED_TRACE(i);
        declare(declared[i].first, declared[i].second);
        EXPECT_EQ(ourCommands(pack), libdvdreadCommands(pack));
        EXPECT_EQ(ourCommands(pack).size(), commands[i]);
    }
}

TEST(NavPack, NoDsiWhereThePciPacketIsNotFollowedByOne) {
    ifo::Bytes pack = packWithButtons(fs::path(TROVIK_REAL_DISCS) / "order-menu");
    ASSERT_FALSE(pack.empty());
    const std::size_t dsiPacket = DSI_START_BYTE - 7;
    pack[DSI_START_BYTE - 1] = 0x00;  // a second PCI
    EXPECT_THROW(ifo::dsiStart(ifo::CheckedBytes(pack, "VOB")), ifo::Error);
    pack[DSI_START_BYTE - 1] = 0x01;
    pack[dsiPacket + 3] = 0xBE;  // padding, not private stream 2
    EXPECT_THROW(ifo::dsiStart(ifo::CheckedBytes(pack, "VOB")), ifo::Error);
}

TEST(NavPack, ButtonCommandsOfRealMenusAreLibdvdreadsOwn) {
    if (!fs::exists(TROVIK_REAL_VOBS)) GTEST_SKIP() << TROVIK_REAL_VOBS;
    EXPECT_GT(compareUnder(TROVIK_REAL_VOBS), 0u);
}

TEST(NavPack, ButtonCommandsOfAuthoredMenusAreLibdvdreadsOwn) {
    // Two buttons in the title set's menu.
    EXPECT_GE(compareUnder(fs::path(TROVIK_REAL_DISCS) / "order-menu"), 2u);
    EXPECT_GE(compareUnder(fs::path(TROVIK_REAL_DISCS) / "order-registers"), 2u);
}

}  // namespace
