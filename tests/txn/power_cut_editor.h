#pragma once

// The editor's own write and undo on the simulated disk, from its scan through the plan, the
// checks against what the scan read, the journal and the undo record, with the editor's own
// scan as the next scan.

#include <gtest/gtest.h>

#include <string>

#include "txn/power_cut_disc.h"

namespace power_cut {

// The restores damage the title set's information file first: its identifier gone, cut short
// (the backup grows it back), or its identifier gone and junk appended (the backup cuts it).
enum class Run { kWrite, kUndo, kRestore, kRestoreCutShort, kRestoreJunk, kUndoRestoreCutShort };

// A sweep of the editor's write (stream 1 German, stream 2 dropped) or of its undo, on the
// disc that `layout` places on `disk`; the undo's starts from that write done. The restore's
// (folders only) damages the title set's information file first, and copies its backup over
// it; the undo of the restore starts from that restore done.
Sweep editorSweep(PowerCutStorage& disk, const Layout& layout, Run run);

// A sweep of one write of title sets 1 and 2 of a disc of two (stream 1 of each German), from
// a disc it puts on `disk`: all of it on the disc after the next scan, or none.
Sweep twoTitleSetSweep(PowerCutStorage& disk);

// The name of a test of each.
inline std::string runName(const ::testing::TestParamInfo<Run>& info) {
    switch (info.param) {
        case Run::kWrite:
            return "Write";
        case Run::kUndo:
            return "Undo";
        case Run::kRestore:
            return "Restore";
        case Run::kRestoreCutShort:
            return "RestoreCutShort";
        case Run::kRestoreJunk:
            return "RestoreJunk";
        case Run::kUndoRestoreCutShort:
            return "UndoRestoreCutShort";
    }
    return {};
}

}  // namespace power_cut
