// The real write, undo and restore from a backup under a power cut at every file call: the promise
// of the transaction alone, kept by the whole, on a folder of the simulated disk.

#include "txn/power_cut_editor.h"

#include <gtest/gtest.h>

namespace power_cut {
namespace {

class PowerCutEditor : public ::testing::TestWithParam<Run> {
  protected:
    Sweep sweep() {
        const Files original = originalFiles();
        const Layout layout = layoutOf(false, original);
        putDisc(disk, layout, original);
        return editorSweep(disk, layout, GetParam());
    }
    PowerCutStorage disk;
};

INSTANTIATE_TEST_SUITE_P(Runs, PowerCutEditor,
                         ::testing::Values(Run::kWrite, Run::kUndo, Run::kRestore,
                                           Run::kRestoreCutShort, Run::kRestoreJunk,
                                           Run::kUndoRestoreCutShort),
                         runName);

TEST_P(PowerCutEditor, CutAtAnyCallIsWholeAfterTheNextScan) { sweepCuts(disk, sweep()); }

TEST_P(PowerCutEditor, RecoveryCutAtAnyCallIsFinishedByTheScanAfter) {
    sweepRecoveryCuts(disk, sweep());
}

TEST_P(PowerCutEditor, FailedCallAtAnyStepReportsWhatIsOnTheDisk) { sweepFailures(disk, sweep()); }

TEST(PowerCutTwoTitleSets, CutOrFailedCallAtAnyStepLeavesBothOrNeither) {
    PowerCutStorage disk;
    const Sweep sweep = twoTitleSetSweep(disk);
    sweepCuts(disk, sweep);
    sweepFailures(disk, sweep);
}

}  // namespace
}  // namespace power_cut
