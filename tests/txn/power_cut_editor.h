#pragma once

// The editor's own write and undo on the simulated disk, from its scan through the plan, the
// checks against what the scan read, the journal and the undo record, with the editor's own
// scan as the next scan.

#include <gtest/gtest.h>

#include <string>

#include "txn/power_cut_disc.h"

namespace power_cut {

enum class Run { kWrite, kUndo, kRestore };

// A sweep of the editor's write (stream 1 German, stream 2 dropped) or of its undo, on the
// disc that `layout` places on `disk`; the undo's starts from that write done. The restore's
// (folders only) damages the title set's information file first, and copies its backup over it.
Sweep editorSweep(PowerCutStorage& disk, const Layout& layout, Run run);

// A sweep of one write of title sets 1 and 2 of a disc of two (stream 1 of each German), from
// a disc it puts on `disk`: all of it on the disc after the next scan, or none.
Sweep twoTitleSetSweep(PowerCutStorage& disk);

// "Write", "Undo" or "Restore", the name of a test of each.
inline std::string runName(const ::testing::TestParamInfo<Run>& info) {
    return info.param == Run::kWrite ? "Write" : info.param == Run::kUndo ? "Undo" : "Restore";
}

}  // namespace power_cut
