// The scan and the samples take the same title for a title set's longest: set 2 of the authored
// disc second-title plays a title of 0:20, then one of 0:40. With the 0:40 chain made no
// title's entry (its search pointer's bit 7 cleared, in the information file and its backup),
// the scan times the set by the 0:20 title, and the samples come from it too; before, they
// came from the longer chain, which no title plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "media/title_cells.h"
#include "support/disc_builder.h"
#include "support/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kDisc = std::string(TROVIK_REAL_DISCS) + "/second-title/VIDEO_TS";

class LongestTitle : public fixtures::EditorTest {};

TEST_F(LongestTitle, SamplesComeFromTheTitleTheScanTimes) {
    const std::string disc = folder.file("VIDEO_TS");
    fs::copy(kDisc, disc);
    EXPECT_NEAR(media::TitleCells(disc, 2).seconds(), 40, 1);

    for (const char* name : {"VTS_02_0.IFO", "VTS_02_0.BUP"}) {
        fixtures::Bytes bytes = fixtures::readFile(disc + "/" + name);
        // VTS_PGCIT's sector at 0xCC; the second chain's search pointer at the table's byte 16.
        std::size_t table = 0;
        for (int i = 0; i < 4; ++i) table = table << 8 | bytes.at(0xCC + i);
        bytes.at(table * 2048 + 16) &= 0x7F;
        fixtures::writeFile(disc + "/" + name, bytes);
    }
    scan(disc);
    const editing::ScannedTitleSet* set = state().disc()->titleSet(2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->longest.seconds, 0x20);
    EXPECT_NEAR(media::TitleCells(disc, 2).seconds(), 20, 1);
}

}  // namespace
