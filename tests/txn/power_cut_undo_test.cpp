// Undo under a power cut at every one of its file calls: after the next scan the disc is
// exactly as the newest write left it or exactly as the write before it did, and an undo
// undoes exactly one write: a record left over by an undo cut after its commit is reported
// already undone and changes nothing.

#include <gtest/gtest.h>

#include "editing/undo.h"
#include "txn/power_cut_disc.h"
#include "txn/refusal.h"

namespace power_cut {
namespace {

using fixtures::PowerCut;

Outcome runUndo(PowerCutStorage& disk, const Layout& layout) {
    bool undone = true;
    Outcome outcome = outcomeOf([&] {
        txn::UndoStore store(disk, kStateRoot);
        const editing::UndoResult result =
            editing::undoLastWrite(disk, layout.place, store, layout.disc());
        undone = result.undone;
        return result.warnings;
    });
    if (!undone && outcome.reported == Reported::kDone) outcome.reported = Reported::kAlreadyUndone;
    return outcome;
}

// Two writes, W1 then W2, on the same bytes; the undo swept is W2's.
struct UndoCase {
    Layout layout;
    std::vector<txn::Change> first;
    std::vector<txn::Change> second;
    Files afterFirst;   // the disc's folder, whole: what the undo makes
    Files afterSecond;  // and what it starts from
};

UndoCase twoWritesOn(PowerCutStorage& disk, bool image) {
    const Files original = originalFiles();
    const Layout layout = layoutOf(image, original);
    putDisc(disk, layout, original);
    const std::vector<txn::Change> first = changesTo(original, 0x40);
    const Files afterFirst = applied(original, first);
    const std::vector<txn::Change> second = changesTo(afterFirst, 0x90);
    EXPECT_EQ(runWrite(disk, layout, first).reported, Reported::kDone);
    EXPECT_EQ(runWrite(disk, layout, second).reported, Reported::kDone);
    disk.reboot(fixtures::kDropAll);
    return {layout, first, second, folderHolding(layout, afterFirst),
            folderHolding(layout, applied(afterFirst, second))};
}

bool recordOf(const std::optional<std::pair<std::string, txn::UndoRecord>>& record,
              const std::vector<txn::Change>& changes) {
    return record && record->second.changes == changes;
}

// The disc whole, as the undo reported; W2's record the newest exactly while W2 is on the
// disc. Left over once W2 is undone, it must be reported already undone by the next undo,
// which changes no byte and leaves W1's record the newest.
void checkUndo(PowerCutStorage& disk, const UndoCase& c, const Outcome& outcome, bool powerLost,
               const std::string& where) {
    const Reported reported = outcome.reported;
    if (!powerLost && reported == Reported::kJournalKept) return;
    const Files now = folderFiles(disk, c.layout);
    const State state = stateOf(now, c.afterSecond, c.afterFirst);
    ASSERT_NE(state, State::kNeither)
        << where
        << ": neither W2 nor W1 on the disc:" << differences(now, c.afterSecond, c.afterFirst);
    ASSERT_NE(reported, Reported::kAlreadyUndone) << where << ": W2 was on the disc";
    const bool done = reported == Reported::kDone || reported == Reported::kDoneWithWarnings;
    if (reported == Reported::kDone || (done && !powerLost)) {
        EXPECT_EQ(state, State::kAfter) << where << ": reported undone";
    }
    if (!done && reported != Reported::kCut) {
        EXPECT_EQ(state, State::kBefore) << where << ": reported failed";
    }

    const auto newest = newestRecord(disk, c.layout);
    if (state == State::kBefore) {
        EXPECT_TRUE(recordOf(newest, c.second)) << where << ": W2 on the disc, its record gone";
        return;
    }
    if (recordOf(newest, c.first)) return;
    ASSERT_TRUE(recordOf(newest, c.second)) << where << ": W1 on the disc, no record of W1 or W2";
    const PowerCutStorage::Snapshot saved = disk.snapshot();
    const Outcome again = runUndo(disk, c.layout);
    EXPECT_EQ(again.reported, Reported::kAlreadyUndone)
        << where << ": the undo after found " << text(again.reported) << " " << again.message;
    EXPECT_EQ(folderFiles(disk, c.layout), c.afterFirst) << where << ": undid two writes";
    EXPECT_TRUE(recordOf(newestRecord(disk, c.layout), c.first)) << where;
    disk.restore(saved);
}

Sweep undoSweep(PowerCutStorage& disk, bool image) {
    const UndoCase c = twoWritesOn(disk, image);
    return {"undo on a " + c.layout.name,
            c.layout,
            disk.snapshot(),
            [c](PowerCutStorage& on) { return runUndo(on, c.layout); },
            [c](PowerCutStorage& on, const Outcome& outcome, bool powerLost,
                const std::string& where) { checkUndo(on, c, outcome, powerLost, where); },
            {}};
}

class PowerCutUndo : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Discs, PowerCutUndo, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Image" : "Folder"; });

TEST_P(PowerCutUndo, CutAtAnyCallIsWholeAfterTheNextScan) {
    PowerCutStorage disk;
    sweepCuts(disk, undoSweep(disk, GetParam()));
}

TEST_P(PowerCutUndo, RecoveryCutAtAnyCallIsFinishedByTheScanAfter) {
    PowerCutStorage disk;
    sweepRecoveryCuts(disk, undoSweep(disk, GetParam()));
}

TEST_P(PowerCutUndo, FailedCallAtAnyStepReportsWhatIsOnTheDisk) {
    PowerCutStorage disk;
    sweepFailures(disk, undoSweep(disk, GetParam()));
}

}  // namespace
}  // namespace power_cut
