// VM commands decoded by the published instruction tables, the kinds of value the general
// registers carry, and the commands under a new order of the streams: audio 1 2 3 become
// 2 3 1 (the stream scanned as 3 is number 1), subtitles 1 2 become 2 1.

#include "ifo/vm_command.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

namespace {

using ifo::Command;
using ifo::RegisterKind;
using ifo::RemappedCommand;

constexpr RegisterKind kAudio = RegisterKind::kAudio;
constexpr RegisterKind kSub = RegisterKind::kSubpicture;
constexpr RegisterKind kOther = RegisterKind::kOther;
constexpr RegisterKind kMixed = RegisterKind::kMixed;

// Each vector is indexed by a stream's 0-based number as scanned and holds its new 0-based number:
// audio 0 goes to 1, 1 to 2, 2 to 0, and the rest stay; subpictures 0 and 1 swap. So SetSTN audio
// byte 0x80 (the 0x80 set flag plus index 0) becomes 0x81, and 0x82 becomes 0x80.
const ifo::StreamRenumbering kBoth{{1, 2, 0, 3, 4, 5, 6, 7}, {1, 0}};
// The empty audio vector leaves audio numbers alone. With it, g12 += 1 on an audio register comes
// back kUnchanged rather than refused, and the audio compare constant in "if (g12 == 1) g13 =
// 0x41" stays 0x01 while the subtitle value still moves.
const ifo::StreamRenumbering kSubtitlesOnly{{}, {1, 0}};

// Builds a full kind table in which every register starts as kOther and only the keys of `some`
// are overwritten, so a case names just the registers that carry streams. Keys are cast to indices
// with no range check, so they must be valid register numbers.
ifo::RegisterKinds kinds(const std::map<int, RegisterKind>& some) {
    ifo::RegisterKinds all;
    all.fill(kOther);
    for (const auto& [r, kind] : some) all[static_cast<std::size_t>(r)] = kind;
    return all;
}

// streamRegisters reads all of a case's commands together. A register written from SPRM1 or
// compared with it becomes kAudio, and SPRM2 gives kSub. Both in one list give kMixed, and a copy
// or swap passes the kind on (g5 to g6 to g7). Arithmetic tells nothing, and a type 5 "g3 = g0"
// under an SPRM1 test marks neither register.
TEST(VmCommand, RegistersTakeTheKindOfTheStreamsTheyCarry) {
    struct Case {
        const char* what;
        std::vector<Command> commands;
        std::map<int, RegisterKind> expected;  // the others: kOther
    };
    const Case cases[] = {
        {"SetSTN audio = g12, subpicture = g13",
         {{0x41, 0, 0, 0x8C, 0x8D, 0, 0, 0}},
         {{12, kAudio}, {13, kSub}}},
        {"g12 = SPRM1", {{0x61, 0, 0, 0x0C, 0, 0x81, 0, 0}}, {{12, kAudio}}},
        {"if (g15 == 1) g12 = SPRM2", {{0x61, 0xA0, 0x0F, 0x0C, 0, 0x82, 0, 0x01}}, {{12, kSub}}},
        {"g12 = SPRM1 and g12 = SPRM2",
         {{0x61, 0, 0, 0x0C, 0, 0x81, 0, 0}, {0x61, 0, 0, 0x0C, 0, 0x82, 0, 0}},
         {{12, kMixed}}},
        {"g5 = SPRM1; g6 = g5; g7 <-> g6",
         {{0x61, 0, 0, 0x05, 0, 0x81, 0, 0},
          {0x61, 0, 0, 0x06, 0, 0x05, 0, 0},
          {0x62, 0, 0, 0x07, 0, 0x06, 0, 0}},
         {{5, kAudio}, {6, kAudio}, {7, kAudio}}},
        {"if (g0 == SPRM1) SetHL_BTNN 2", {{0x56, 0x20, 0, 0, 0x08, 0, 0, 0x81}}, {{0, kAudio}}},
        {"SetGPRMMD g12 = SPRM1", {{0x43, 0, 0, 0x81, 0, 0x0C, 0, 0}}, {{12, kAudio}}},
        {"type 5: g3 = SPRM1", {{0xA1, 0x03, 0x81, 0, 0, 0, 0, 0}}, {{3, kAudio}}},
        {"type 5: if (SPRM1 == g0) g3 = 5",
         {{0xB1, 0x23, 0, 0x05, 0x81, 0x00, 0, 0}},
         {{0, kAudio}}},
        {"type 5: if (SPRM1 == 1) g3 = g0", {{0xA1, 0xA3, 0, 0x81, 0, 0x01, 0, 0}}, {}},
        {"type 6: g4 = SPRM2", {{0xC1, 0x04, 0x82, 0, 0, 0, 0, 0x01}}, {{4, kSub}}},
        {"if (g12 == SPRM1) LinkPGCN 1", {{0x20, 0x24, 0, 0x0C, 0, 0x81, 0, 0x01}}, {{12, kAudio}}},
        {"if (g2 == SPRM2) JumpTT 1", {{0x30, 0x22, 0, 0, 0, 0x01, 0x02, 0x82}}, {{2, kSub}}},
        {"g12 += 1 tells nothing", {{0x73, 0, 0, 0x0C, 0, 0x01, 0, 0}}, {}},
    };
    // SCOPED_TRACE tags any failure with the case's text. The whole table is compared, so a kind
    // wrongly given to any register outside `expected` also fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ifo::streamRegisters(c.commands), kinds(c.expected));
    }
}

// subpictureSelection reads the subpicture field of a SetSTN. An immediate one gives the byte
// without its 0x80 set flag, so 0xC1 gives 0x41 and keeps the 0x40 shown bit. An indirect one
// gives a register number, so 0x8D gives g13. A subpicture byte without 0x80, or a command that is
// not SetSTN, gives nothing.
TEST(VmCommand, SetStnTellsTheSubpictureItSelects) {
    using Selection = std::optional<std::pair<bool, int>>;
    const std::pair<Command, Selection> cases[] = {
        {{0x51, 0, 0, 0, 0xC1, 0, 0, 0}, std::pair{true, 0x41}},     // subtitle 2 shown
        {{0x51, 0, 0, 0x81, 0x81, 0, 0, 0}, std::pair{true, 0x01}},  // hidden
        {{0x41, 0, 0, 0x8C, 0x8D, 0, 0, 0}, std::pair{false, 13}},   // from g13
        {{0x51, 0, 0, 0x81, 0x41, 0, 0, 0}, std::nullopt},           // audio only
        {{0x71, 0, 0, 0x0D, 0, 0x41, 0, 0}, std::nullopt},           // g13 = 0x41
    };
    for (const auto& [command, expected] : cases) {
        const auto found = ifo::subpictureSelection(command);
        // Rebuilds a pair from the result's two fields, so an empty result compares as nullopt and
        // a found one compares field by field.
        EXPECT_EQ(found ? Selection(std::pair{found->immediate, found->value}) : std::nullopt,
                  expected);
    }
}

// decodeCommand marks `transfers` for goto, conditional goto, break, links and jumps, and also for
// a set command whose last byte carries a link (0x71 … 0x01). It stays false for LinkNoLink with
// only a button in byte 6, for a plain set and for SetSTN.
TEST(VmCommand, TransfersAreTheCommandsAfterWhichTheNextMayNotRun) {
    const std::pair<Command, bool> cases[] = {
        {{0x00, 0x01, 0, 0, 0, 0, 0, 0x05}, true},        // goto 5
        {{0x00, 0xA1, 0, 0x01, 0, 0x01, 0, 0x05}, true},  // if (g1 == 1) goto 5
        {{0x00, 0x02, 0, 0, 0, 0, 0, 0}, true},           // break
        {{0x20, 0x04, 0, 0, 0, 0, 0, 0x01}, true},        // LinkPGCN 1
        {{0x20, 0x01, 0, 0, 0, 0, 0x04, 0x00}, false},    // LinkNoLink, button 1
        {{0x30, 0x02, 0, 0, 0, 0x01, 0, 0}, true},        // jump title 1
        {{0x71, 0, 0, 0x0C, 0, 0x01, 0, 0x01}, true},     // g12 = 1, LinkTopCell
        {{0x71, 0, 0, 0x0C, 0, 0x01, 0, 0}, false},       // g12 = 1
        {{0x51, 0, 0, 0x81, 0, 0, 0, 0}, false},          // audio = 1
        {{0xB1, 0x23, 0, 0x05, 0x81, 0, 0, 0x01}, true},  // type 5 with a link
    };
    for (const auto& [command, transfers] : cases) {
        // The rows carry no names, so a failure prints the first two bytes in hex to tell which
        // command it was.
        EXPECT_EQ(ifo::decodeCommand(command).transfers, transfers)
            << std::hex << int(command[0]) << " " << int(command[1]);
    }
}

// remapStreamCommand has three outcomes. It rewrites the stream numbers a command holds under the
// renumbering, leaves the command alone when nothing in it moves, or refuses it with one of ifo's
// reason strings when the numbers cannot be followed through the change.
TEST(VmCommand, RemapsSelectionsStoresAndComparisonsOrRefusesThem) {
    struct Case {
        const char* what;
        Command command;
        ifo::StreamRenumbering renumbering;
        // Only the registers given here carry a stream kind; kinds() makes all others kOther.
        std::map<int, RegisterKind> registers;
        ifo::StartSelection start;
        RemappedCommand::Kind kind;
        Command expected;  // for kRemapped
        std::string reason;
    };
    // In aggregate order, `audio` sets the first flag, `sub` the second and `hidden` the third.
    // With `audio`, an unconditional SetSTN audio 0x81 becomes 0x80 rather than 0x82, and g12 = 1
    // becomes 0. Forms guarded by a condition (byte 1 0x20 or 0xA0) get the plain renumbering.
    const ifo::StartSelection none{}, audio{true, false}, sub{false, true},
        hidden{false, false, true};
    // Hiding the start's subtitle follows subpicture numbers as a renumbering that moves none.
    ifo::StreamRenumbering kept;
    // `kept` maps each of the 32 subpicture numbers to itself and leaves audio empty. Under
    // `hidden`, therefore, only the shown bit changes: SetSTN 0xC1 becomes 0x81, and the
    // conditional form is returned unchanged.
    for (int k = 0; k < 32; ++k) kept.subpicture.push_back(k);
    // g12 carries audio and g13 a subpicture, as the SetSTN from g12 and g13 in the first test
    // implies.
    const std::map<int, RegisterKind> film = {{12, kAudio}, {13, kSub}};
    // The cases pin these rules. An equality test against a stream constant is renumbered, so "if
    // SPRM1 != 1" then tests 2, while an order test (>=) is refused. A stream compared with a
    // register is refused. Arithmetic on a stream register is refused unless a 0x3F mask keeps the
    // number. Only decoded operand fields count, so the 0x0C bytes beside SetHL_BTNN's g5 name
    // nothing. A number past the renumbering (audio 0x8F, subpicture 0x60) is left unchanged.
    const Case cases[] = {
        {"SetSTN audio 1",
         {0x51, 0, 0, 0x80, 0, 0, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x81, 0, 0, 0, 0},
         ""},
        {"SetSTN audio 3, subtitle 2 shown",
         {0x51, 0, 0, 0x82, 0xC1, 0, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x80, 0xC0, 0, 0, 0},
         ""},
        {"SetSTN of a stream past the order",
         {0x51, 0, 0, 0x8F, 0, 0, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"SetSTN angle only",
         {0x51, 0, 0, 0, 0, 0x82, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"the title's start follows the default",
         {0x51, 0, 0, 0x81, 0, 0, 0, 0},
         kBoth,
         {},
         audio,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x80, 0, 0, 0, 0},
         ""},
        {"a conditional start does not",
         {0x51, 0x20, 0, 0x81, 0, 0, 0x01, 0x02},
         kBoth,
         {},
         audio,
         RemappedCommand::kRemapped,
         {0x51, 0x20, 0, 0x82, 0, 0, 0x01, 0x02},
         ""},
        {"indirect SetSTN from stream registers",
         {0x41, 0, 0, 0x8C, 0x8D, 0, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"indirect SetSTN from a mixed register",
         {0x41, 0, 0, 0x80, 0, 0, 0, 0},
         kBoth,
         {{0, kMixed}},
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamMixed},
        {"angle from an audio register",
         {0x41, 0, 0, 0, 0, 0x8C, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOtherValue},
        {"if SPRM1 != 1 goto",
         {0x00, 0xB1, 0, 0x81, 0, 0x01, 0, 0x07},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0x00, 0xB1, 0, 0x81, 0, 0x02, 0, 0x07},
         ""},
        {"if SPRM1 >= 1",
         {0x00, 0xC1, 0, 0x81, 0, 0x01, 0, 0x07},
         kBoth,
         {},
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOrderCompared},
        {"if (SPRM2 == 0x41) (shown subtitle 2)",
         {0x71, 0xA0, 0x82, 0, 0, 0x05, 0, 0x41},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0x71, 0xA0, 0x82, 0, 0, 0x05, 0, 0x40},
         ""},
        {"if (SPRM2 == 0x60): no subtitle 33, left as it is",
         {0x71, 0xA0, 0x82, 0, 0, 0x05, 0, 0x60},
         kBoth,
         {},
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if (SPRM1 == 1) LinkPGCN 1",
         {0x20, 0xA4, 0, 0x81, 0, 0x01, 0, 0x01},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0x20, 0xA4, 0, 0x81, 0, 0x02, 0, 0x01},
         ""},
        {"if (g12 == SPRM2) LinkPGCN 1",
         {0x20, 0x24, 0, 0x0C, 0, 0x82, 0, 0x01},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"if (g12 >= g5) JumpTT 1",
         {0x30, 0x42, 0, 0, 0, 0x01, 0x0C, 0x05},
         kBoth,
         {{12, kAudio}, {5, kAudio}},
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOrderCompared},
        {"g12 = SPRM1",
         {0x61, 0, 0, 0x0C, 0, 0x81, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if (g15 == 1) g12 = SPRM1",
         {0x61, 0xA0, 0x0F, 0x0C, 0, 0x81, 0, 0x01},
         kBoth,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if (g12 == 1) g13 = 0x41",
         {0x71, 0xA0, 0x0C, 0x0D, 0, 0x41, 0, 0x01},
         kBoth,
         film,
         none,
         RemappedCommand::kRemapped,
         {0x71, 0xA0, 0x0C, 0x0D, 0, 0x40, 0, 0x02},
         ""},
        {"if (g12 == 1) g13 = 0x41, only subtitles move",
         {0x71, 0xA0, 0x0C, 0x0D, 0, 0x41, 0, 0x01},
         kSubtitlesOnly,
         film,
         none,
         RemappedCommand::kRemapped,
         {0x71, 0xA0, 0x0C, 0x0D, 0, 0x40, 0, 0x01},
         ""},
        {"if (g0 == SPRM1) SetHL_BTNN",
         {0x56, 0x20, 0, 0, 0x08, 0, 0, 0x81},
         kBoth,
         {{0, kAudio}},
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"g12 = 1",
         {0x71, 0, 0, 0x0C, 0, 0x01, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRemapped,
         {0x71, 0, 0, 0x0C, 0, 0x02, 0, 0},
         ""},
        {"g12 = 1 where the title's start is chosen",
         {0x71, 0, 0, 0x0C, 0, 0x01, 0, 0},
         kBoth,
         film,
         audio,
         RemappedCommand::kRemapped,
         {0x71, 0, 0, 0x0C, 0, 0x00, 0, 0},
         ""},
        {"g13 = 0x41 where the subtitle's start is chosen",
         {0x71, 0, 0, 0x0D, 0, 0x41, 0, 0},
         kBoth,
         film,
         sub,
         RemappedCommand::kRemapped,
         {0x71, 0, 0, 0x0D, 0, 0x40, 0, 0},
         ""},
        {"SetSTN subtitle 2 shown where the start shows none",
         {0x51, 0, 0, 0, 0xC1, 0, 0, 0},
         kept,
         {},
         hidden,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0, 0x81, 0, 0, 0},
         ""},
        {"a conditional SetSTN keeps showing it",
         {0x51, 0x20, 0, 0, 0xC1, 0, 0x01, 0x02},
         kept,
         {},
         hidden,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"g13 = 0x41 where the start shows none, renumbered too",
         {0x71, 0, 0, 0x0D, 0, 0x41, 0, 0},
         kBoth,
         film,
         hidden,
         RemappedCommand::kRemapped,
         {0x71, 0, 0, 0x0D, 0, 0x00, 0, 0},
         ""},
        {"g13 += 1 where the start shows none",
         {0x73, 0, 0, 0x0D, 0, 0x01, 0, 0},
         kept,
         film,
         hidden,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamArithmetic},
        {"if (g15 == 1) g12 = 1 at the start",
         {0x71, 0xA0, 0x0F, 0x0C, 0, 0x01, 0, 0x01},
         kBoth,
         film,
         audio,
         RemappedCommand::kRemapped,
         {0x71, 0xA0, 0x0F, 0x0C, 0, 0x02, 0, 0x01},
         ""},
        {"g12 += 1",
         {0x73, 0, 0, 0x0C, 0, 0x01, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamArithmetic},
        {"g13 &= 0x3F keeps the number",
         {0x79, 0, 0, 0x0D, 0, 0x3F, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"g13 &= 0x0F",
         {0x79, 0, 0, 0x0D, 0, 0x0F, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamArithmetic},
        {"g5 += g12",
         {0x63, 0, 0, 0x05, 0, 0x0C, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamArithmetic},
        {"g12 = SPRM16",
         {0x61, 0, 0, 0x0C, 0, 0x90, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOtherValue},
        {"SetGPRMMD g12 = 1",
         {0x53, 0, 0, 0x01, 0, 0x0C, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRemapped,
         {0x53, 0, 0, 0x02, 0, 0x0C, 0, 0},
         ""},
        {"SetGPRMMD g12 counter",
         {0x53, 0, 0, 0x01, 0, 0x8C, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamCounter},
        {"SetHL_BTNN = g12",
         {0x46, 0, 0, 0, 0, 0x0C, 0, 0},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOtherValue},
        {"SetHL_BTNN = g5, beside bytes that would name g12",
         {0x46, 0, 0x0C, 0x0C, 0x0C, 0x05, 0x0C, 0x0C},
         kBoth,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if (g12 >= SPRM1) goto",
         {0x00, 0x41, 0, 0x0C, 0, 0x81, 0, 0x07},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOrderCompared},
        {"if (g12 == SPRM16) goto",
         {0x00, 0x21, 0, 0x0C, 0, 0x90, 0, 0x07},
         kBoth,
         film,
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"g12 += 1 while only subtitles move",
         {0x73, 0, 0, 0x0C, 0, 0x01, 0, 0},
         kSubtitlesOnly,
         film,
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"type 5: if (SPRM1 == g0) g3 = 1",
         {0xB1, 0x23, 0, 0x01, 0x81, 0x00, 0, 0},
         kBoth,
         {{0, kAudio}, {3, kAudio}},
         none,
         RemappedCommand::kRemapped,
         {0xB1, 0x23, 0, 0x02, 0x81, 0x00, 0, 0},
         ""},
        {"type 5: if (SPRM1 == 1) g3 = g0",
         {0xA1, 0xA3, 0, 0x81, 0, 0x01, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0xA1, 0xA3, 0, 0x81, 0, 0x02, 0, 0},
         ""},
        {"type 6: if (SPRM1 == 1) g3 = g0, link",
         {0xC1, 0xA3, 0, 0x81, 0, 0x01, 0, 0x01},
         kBoth,
         {},
         none,
         RemappedCommand::kRemapped,
         {0xC1, 0xA3, 0, 0x81, 0, 0x02, 0, 0x01},
         ""},
        {"type 4: g0 = g0, if (g0 == SPRM2) link",
         {0x81, 0x20, 0, 0, 0, 0x82, 0, 0x01},
         kBoth,
         {},
         none,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"jump title 1",
         {0x30, 0x02, 0, 0, 0, 0x01, 0, 0},
         kBoth,
         {},
         none,
         RemappedCommand::kUnchanged,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // kinds() widens the case's sparse map into the full table before each call.
        const RemappedCommand result =
            ifo::remapStreamCommand(c.command, c.renumbering, kinds(c.registers), c.start);
        EXPECT_EQ(result.kind, c.kind);
        // For kUnchanged and kRefused the bytes must come back exactly as given, so `expected` is
        // read only for kRemapped.
        EXPECT_EQ(result.bytes, c.kind == RemappedCommand::kRemapped ? c.expected : c.command);
        EXPECT_EQ(result.reason, c.reason);
    }
}

}  // namespace
