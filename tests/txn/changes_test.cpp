// A plan's patches made into the journal's changes: merged where they overlap or meet, the
// later patch winning, bytes written with what they held left out, each member on its own.

#include "txn/changes.h"

#include <gtest/gtest.h>

namespace {

using ifo::Bytes;
using txn::Change;
using txn::Patch;

// Member m's byte at p holds 16 * m + p, so that every byte tells where it was read from.
Bytes current(std::size_t member, std::uint64_t position, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(16 * member + position + i);
    return bytes;
}

TEST(Changes, PatchesBecomeDisjointChangesOfWhatDiffers) {
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        std::vector<Change> expected;
    };
    const Case cases[] = {
        {"one patch", {{0, 4, {0xA0, 0xA1}}}, {{0, 4, {4, 5}, {0xA0, 0xA1}}}},
        {"the later patch overwrites the earlier",
         {{0, 4, {0xA0, 0xA1, 0xA2}}, {0, 5, {0xB0}}},
         {{0, 4, {4, 5, 6}, {0xA0, 0xB0, 0xA2}}}},
        {"and the earlier stays where the later does not reach",
         {{0, 5, {0xB0}}, {0, 4, {0xA0, 0xA1, 0xA2}}},
         {{0, 4, {4, 5, 6}, {0xA0, 0xA1, 0xA2}}}},
        {"overlapping patches make one change",
         {{0, 2, {0xA0, 0xA1, 0xA2}}, {0, 4, {0xB0, 0xB1}}},
         {{0, 2, {2, 3, 4, 5}, {0xA0, 0xA1, 0xB0, 0xB1}}}},
        {"patches that meet make one change",
         {{0, 6, {0xB0}}, {0, 4, {0xA0, 0xA1}}},
         {{0, 4, {4, 5, 6}, {0xA0, 0xA1, 0xB0}}}},
        {"apart, two changes in order of position",
         {{0, 9, {0xB0}}, {0, 2, {0xA0}}},
         {{0, 2, {2}, {0xA0}}, {0, 9, {9}, {0xB0}}}},
        {"a run written with what it held is left out",
         {{0, 2, {0xA0, 3, 4, 0xA3, 6}}},
         {{0, 2, {2}, {0xA0}}, {0, 5, {5}, {0xA3}}}},
        {"a patch undone by a later one is no change", {{0, 4, {0xA0}}, {0, 4, {4}}}, {}},
        {"an unchanged start and end are left out", {{0, 2, {2, 0xA0, 4}}}, {{0, 3, {3}, {0xA0}}}},
        {"the same position of two members, sorted by member",
         {{1, 4, {0xB0}}, {0, 4, {0xA0}}},
         {{0, 4, {4}, {0xA0}}, {1, 4, {20}, {0xB0}}}},
        {"a patch of another member does not overwrite",
         {{0, 4, {0xA0, 0xA1}}, {1, 5, {0xB0}}},
         {{0, 4, {4, 5}, {0xA0, 0xA1}}, {1, 5, {21}, {0xB0}}}},
        {"empty patches change nothing", {{0, 4, {}}, {2, 0, {}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txn::changesOf(c.patches, current), c.expected);
    }
}

}  // namespace
