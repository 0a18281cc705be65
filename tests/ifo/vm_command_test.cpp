// Stream selections and comparisons of VM commands under a new order of the streams: audio
// 1 2 3 become 2 3 1 (the stream scanned as 3 is number 1), subtitles 1 2 become 2 1.

#include "ifo/vm_command.h"

#include <gtest/gtest.h>

namespace {

using ifo::Command;
using ifo::RemappedCommand;

const ifo::StreamRenumbering kBoth{{1, 2, 0, 3, 4, 5, 6, 7}, {1, 0}};
const ifo::StreamRenumbering kSubtitlesOnly{{}, {1, 0}};

struct Case {
    const char* what;
    Command command;
    ifo::StreamRenumbering renumbering;
    bool startsAudio;
    RemappedCommand::Kind kind;
    Command expected;  // for kRemapped
    std::string reason;
};

TEST(VmCommand, RemapsSelectionsAndComparisonsOrRefusesThem) {
    const Case cases[] = {
        {"SetSTN audio 1",
         {0x51, 0, 0, 0x80, 0, 0, 0, 0},
         kBoth,
         false,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x81, 0, 0, 0, 0},
         ""},
        {"SetSTN audio 3, subtitle 2 shown",
         {0x51, 0, 0, 0x82, 0xC1, 0, 0, 0},
         kBoth,
         false,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x80, 0xC0, 0, 0, 0},
         ""},
        {"SetSTN of a stream past the order",
         {0x51, 0, 0, 0x8F, 0, 0, 0, 0},
         kBoth,
         false,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"SetSTN angle only",
         {0x51, 0, 0, 0, 0, 0x82, 0, 0},
         kBoth,
         false,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"the title's start follows the default",
         {0x51, 0, 0, 0x81, 0, 0, 0, 0},
         kBoth,
         true,
         RemappedCommand::kRemapped,
         {0x51, 0, 0, 0x80, 0, 0, 0, 0},
         ""},
        {"a conditional start does not",
         {0x51, 0x20, 0, 0x81, 0, 0, 0x01, 0x02},
         kBoth,
         true,
         RemappedCommand::kRemapped,
         {0x51, 0x20, 0, 0x82, 0, 0, 0x01, 0x02},
         ""},
        {"indirect SetSTN",
         {0x41, 0, 0, 0x80, 0, 0, 0, 0},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kIndirectSelection},
        {"indirect audio while only subtitles move",
         {0x41, 0, 0, 0x80, 0, 0, 0, 0},
         kSubtitlesOnly,
         false,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if SPRM1 != 1 goto",
         {0x00, 0xB1, 0, 0x81, 0, 0x01, 0, 0x07},
         kBoth,
         false,
         RemappedCommand::kRemapped,
         {0x00, 0xB1, 0, 0x81, 0, 0x02, 0, 0x07},
         ""},
        {"if SPRM1 >= 1",
         {0x00, 0xC1, 0, 0x81, 0, 0x01, 0, 0x07},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamOrderCompared},
        {"set with SPRM2 == 0x41 (shown subtitle 2)",
         {0x71, 0xA0, 0x82, 0, 0, 0x05, 0, 0x41},
         kBoth,
         false,
         RemappedCommand::kRemapped,
         {0x71, 0xA0, 0x82, 0, 0, 0x05, 0, 0x40},
         ""},
        {"g0 = SPRM1",
         {0x61, 0, 0, 0, 0, 0x81, 0, 0},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamNumberCopied},
        {"g0 = SPRM1 while only subtitles move",
         {0x61, 0, 0, 0, 0, 0x81, 0, 0},
         kSubtitlesOnly,
         false,
         RemappedCommand::kUnchanged,
         {},
         ""},
        {"if g0 == SPRM1",
         {0x00, 0x21, 0, 0x00, 0, 0x81, 0, 0x07},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"if SPRM2 == g3 (registers only)",
         {0x51, 0x20, 0, 0x80, 0, 0, 0x82, 0x03},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"set-compare-link with SPRM2",
         {0x81, 0x20, 0, 0, 0, 0x82, 0, 0x01},
         kBoth,
         false,
         RemappedCommand::kRefused,
         {},
         ifo::kStreamComparedWithRegister},
        {"jump title 1",
         {0x30, 0x02, 0, 0, 0, 0x01, 0, 0},
         kBoth,
         false,
         RemappedCommand::kUnchanged,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RemappedCommand result =
            ifo::remapStreamCommand(c.command, c.renumbering, c.startsAudio, false);
        EXPECT_EQ(result.kind, c.kind);
        if (c.kind == RemappedCommand::kRemapped) {
            EXPECT_EQ(result.bytes, c.expected);
        }
        if (c.kind == RemappedCommand::kUnchanged) {
            EXPECT_EQ(result.bytes, c.command);
        }
        EXPECT_EQ(result.reason, c.reason);
    }
}

}  // namespace
