// The write's promise under a power cut at every one of its file calls: after the next scan's
// recovery the disc's files are exactly as before the write or exactly as after it, and the
// undo records say the same. A killed process keeps what it wrote in the page cache; these runs
// lose, keep or tear everything that was not flushed, so a missing or misplaced flush shows.

#include <gtest/gtest.h>

#include "txn/power_cut_disc.h"

namespace power_cut {
namespace {

// One write from a fresh disc.
struct WriteCase {
    Layout layout;
    std::vector<txn::Change> changes;
    Files before;  // the disc's folder, whole
    Files after;
};

WriteCase writeOn(PowerCutStorage& disk, bool image) {
    const Files original = originalFiles();
    const Layout layout = layoutOf(image, original);
    putDisc(disk, layout, original);
    const std::vector<txn::Change> changes = changesTo(original, 0x40);
    return {layout, changes, folderHolding(layout, original),
            folderHolding(layout, applied(original, changes))};
}

// The disc whole, in the state the write reported; an undo record of the write exactly when
// the disc holds it (unless a warning said it was not kept): recovery drops the record the
// journal names before it removes the journal.
void checkWrite(PowerCutStorage& disk, const WriteCase& c, const Outcome& outcome, bool powerLost,
                const std::string& where) {
    const Reported reported = outcome.reported;
    // Before the next scan, a failure that kept the journal may leave the files torn.
    if (!powerLost && reported == Reported::kJournalKept) return;
    const Files now = folderFiles(disk, c.layout);
    const State state = stateOf(now, c.before, c.after);
    ASSERT_NE(state, State::kNeither)
        << where << ": neither before nor after:" << differences(now, c.before, c.after);

    // Only a warning may say that the end of a done write did not reach the disk.
    const bool done = reported == Reported::kDone || reported == Reported::kDoneWithWarnings;
    if (reported == Reported::kDone || (done && !powerLost)) {
        EXPECT_EQ(state, State::kAfter) << where << ": reported done";
    }
    if (!done && reported != Reported::kCut) {
        EXPECT_EQ(state, State::kBefore) << where << ": reported failed";
    }

    const auto record = newestRecord(disk, c.layout);
    const bool recorded = record && record->second.changes == c.changes;
    const bool undoKept = outcome.message.find(txn::kUndoNotKept) == std::string::npos;
    if (state == State::kAfter && undoKept) {
        EXPECT_TRUE(recorded) << where << ": written, but no undo record";
    }
    if (state == State::kBefore) {
        EXPECT_FALSE(recorded) << where << ": not written, but an undo record";
    }
}

Sweep writeSweep(PowerCutStorage& disk, bool image) {
    const WriteCase c = writeOn(disk, image);
    return {"write on a " + c.layout.name,
            c.layout,
            disk.snapshot(),
            [c](PowerCutStorage& on) { return runWrite(on, c.layout, c.changes); },
            [c](PowerCutStorage& on, const Outcome& outcome, bool powerLost,
                const std::string& where) { checkWrite(on, c, outcome, powerLost, where); },
            {}};
}

class PowerCutWrite : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Discs, PowerCutWrite, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Image" : "Folder"; });

TEST_P(PowerCutWrite, CutAtAnyCallIsWholeAfterTheNextScan) {
    PowerCutStorage disk;
    sweepCuts(disk, writeSweep(disk, GetParam()));
}

// The second cut: during the recovery of the first, at each of its calls.
TEST_P(PowerCutWrite, RecoveryCutAtAnyCallIsFinishedByTheScanAfter) {
    PowerCutStorage disk;
    sweepRecoveryCuts(disk, writeSweep(disk, GetParam()));
}

TEST_P(PowerCutWrite, FailedCallAtAnyStepReportsWhatIsOnTheDisk) {
    PowerCutStorage disk;
    sweepFailures(disk, writeSweep(disk, GetParam()));
}

}  // namespace
}  // namespace power_cut
