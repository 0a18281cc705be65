// The button plan on title VOBs split over two files: the VOBU address map's sectors count
// across the files, only the commands that change are patched, the registers the buttons
// select streams from are followed, and commands that cannot be remapped (each named, ten at
// most), or a sector that is no navigation pack, refuse the plan.

#include <gtest/gtest.h>

#include "ifo/layout.h"
#include "ifo/nav_pack.h"
#include "plan/stream_commands.h"
#include "support/expect_error.h"
#include "txn/refusal.h"

namespace {

using editing::VobFile;
using ifo::Bytes;

constexpr std::size_t kSector = 2048;
constexpr std::size_t kPci = 0x2D;  // after the pack and system headers and the PCI header

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A navigation pack whose highlight information has one group of two buttons.
Bytes navigationPack(const ifo::Command& first, const ifo::Command& second) {
    Bytes pack(kSector, 0);
    const std::uint8_t header[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8};
    std::copy(std::begin(header), std::end(header), pack.begin());
    const std::uint8_t system[] = {0, 0, 1, 0xBB, 0, 18};
    std::copy(std::begin(system), std::end(system), pack.begin() + 14);
    const std::uint8_t pci[] = {0, 0, 1, 0xBF, 0x03, 0xD4, 0x00};
    std::copy(std::begin(pci), std::end(pci), pack.begin() + 38);
    pack[kPci + 0x61] = 1;     // highlight status: new
    pack[kPci + 0x6E] = 0x10;  // one button group
    pack[kPci + 0x71] = 2;     // two buttons
    std::copy(first.begin(), first.end(), pack.begin() + kPci + 0x8E + 10);
    std::copy(second.begin(), second.end(), pack.begin() + kPci + 0x8E + 18 + 10);
    return pack;
}

VobFile vob(const std::string& name, const Bytes& bytes) {
    return {name, "/disc/" + name, bytes.size(),
            [bytes](std::uint64_t position, std::size_t count) {
                return Bytes(bytes.begin() + static_cast<long>(position),
                             bytes.begin() + static_cast<long>(position + count));
            }};
}

class ButtonPlan : public ::testing::Test {
  protected:
    void SetUp() override {
        // The title VOBs' map at sector 1: navigation packs at sectors 0 and 3.
        put32(vtsBytes, ifo::kVtsTitleVobuMapSector, 1);
        put32(vtsBytes, kSector, 11);
        put32(vtsBytes, kSector + 4, 0);
        put32(vtsBytes, kSector + 8, 3);
        order.audioFrom = {3, 1, 2, 4, 5, 6, 7, 8};
    }

    plan::CommandPlan plan(const Bytes& pack0, const Bytes& pack3) const {
        Bytes part1(2 * kSector, 0xEE), part2(2 * kSector, 0xEE);
        std::copy(pack0.begin(), pack0.end(), part1.begin());
        std::copy(pack3.begin(), pack3.end(), part2.begin() + kSector);
        return planOn({vob("VTS_01_1.VOB", part1), vob("VTS_01_2.VOB", part2)});
    }
    plan::CommandPlan planOn(std::vector<VobFile> titles) const {
        editing::TitleSetVobs vobs;
        vobs.titles = std::move(titles);
        editing::WriteInput input;
        input.contents[editing::kTitleSet] = &vtsBytes;
        input.contents[editing::kVmg] = &vmgBytes;
        input.paths[editing::kTitleSet] = "VTS_01_0.IFO";
        input.paths[editing::kVmg] = "VIDEO_TS.IFO";
        return plan::planStreamCommands(order, input, vobs);
    }

    Bytes vtsBytes = Bytes(2 * kSector, 0);
    Bytes vmgBytes = Bytes(kSector, 0);
    editing::StreamOrder order;
    const ifo::Command jump{0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
};

TEST_F(ButtonPlan, PatchesTheChangedCommandsWhereverTheirFileIs) {
    const plan::CommandPlan result =
        plan(navigationPack(jump, jump), navigationPack({0x51, 0, 0, 0x82, 0, 0, 0, 0}, jump));
    EXPECT_EQ(result.buttonCommands, 1);
    ASSERT_EQ(result.buttons.size(), 1u);
    EXPECT_EQ(result.buttons[0], (editing::VobPatch{"VTS_01_2.VOB", kSector + kPci + 0x8E + 10,
                                                    Bytes{0x51, 0, 0, 0x80, 0, 0, 0, 0}}));
}

TEST_F(ButtonPlan, FollowsTheRegistersButtonsSelectStreamsFrom) {
    // Button 1 of one pack stores stream 3 in g12, button 2 of the other selects from g12.
    const ifo::Command store{0x71, 0, 0, 0x0C, 0, 0x02, 0, 0};
    const plan::CommandPlan result =
        plan(navigationPack(store, jump), navigationPack(jump, {0x41, 0, 0, 0x8C, 0, 0, 0, 0}));
    ASSERT_EQ(result.buttons.size(), 1u);
    EXPECT_EQ(result.buttons[0], (editing::VobPatch{"VTS_01_1.VOB", kPci + 0x8E + 10,
                                                    Bytes{0x71, 0, 0, 0x0C, 0, 0x00, 0, 0}}));
}

TEST_F(ButtonPlan, RefusesWhatCannotBeRemappedAndWhatIsNoNavigationPack) {
    const ifo::Command select{0x41, 0, 0, 0x80, 0, 0, 0, 0};  // audio = g0
    const ifo::Command add{0x73, 0, 0, 0x00, 0, 0x01, 0, 0};  // g0 += 1
    fixtures::expectError<txn::WriteRefused>(
        [&] { plan(navigationPack(select, add), navigationPack(jump, add)); },
        editing::kRefuseReorder + ifo::kStreamArithmetic +
            ": VTS_01_1.VOB, сектор 0, кнопка 2, VTS_01_2.VOB, сектор 1, кнопка 2",
        "/disc/VTS_01_1.VOB");
    fixtures::expectError<ifo::Error>([&] { plan(navigationPack(jump, jump), Bytes(kSector, 0)); },
                                      ifo::kNotANavigationPack, "/disc/VTS_01_2.VOB");
    // A map past the VOBs' end.
    put32(vtsBytes, kSector + 8, 4);
    fixtures::expectError<ifo::Error>(
        [&] { plan(navigationPack(jump, jump), navigationPack(jump, jump)); }, ifo::kPointsOutside,
        "VTS_01_0.IFO");
}

TEST_F(ButtonPlan, AMapNamesItsVobsOnlyWhenItHoldsPacks) {
    fixtures::expectError<txn::WriteRefused>(
        [&] { planOn({}); }, editing::kRefuseReorderVob + "VOB фильма", "VTS_01_0.IFO");
    put32(vtsBytes, kSector, 3);  // an empty map
    EXPECT_TRUE(planOn({}).buttons.empty());
}

TEST_F(ButtonPlan, NamesTenRefusedCommandsAndCountsTheRest) {
    // Six packs of two buttons, in one VOB: eleven additions to the register button 1 selects
    // from.
    put32(vtsBytes, kSector, 4 * 7 - 1);
    Bytes part(6 * kSector, 0);
    const ifo::Command select{0x41, 0, 0, 0x80, 0, 0, 0, 0};
    const ifo::Command add{0x73, 0, 0, 0x00, 0, 0x01, 0, 0};
    std::vector<std::string> refused;
    for (int p = 0; p < 6; ++p) {
        put32(vtsBytes, kSector + 4 + 4 * static_cast<std::size_t>(p),
              static_cast<std::uint32_t>(p));
        const Bytes pack = navigationPack(p == 0 ? select : add, add);
        std::copy(pack.begin(), pack.end(), part.begin() + p * static_cast<long>(kSector));
        for (int b = p == 0 ? 2 : 1; b <= 2; ++b) {
            refused.push_back("VTS_01_1.VOB, сектор " + std::to_string(p) + ", кнопка " +
                              std::to_string(b));
        }
    }
    ASSERT_EQ(refused.size(), 11u);
    std::string places;
    for (std::size_t i = 0; i < 10; ++i) places += (i > 0 ? ", " : "") + refused[i];
    fixtures::expectError<txn::WriteRefused>(
        [&] { planOn({vob("VTS_01_1.VOB", part)}); },
        editing::kRefuseReorder + ifo::kStreamArithmetic + ": " + places + " и ещё 1",
        "/disc/VTS_01_1.VOB");
}

}  // namespace
