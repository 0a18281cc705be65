#pragma once

// The editor's own write and undo on the simulated disk, from its scan through the plan, the
// checks against what the scan read, the journal and the undo record, with the editor's own
// scan as the next scan.

#include "txn/power_cut_disc.h"

namespace power_cut {

enum class Run { kWrite, kUndo };

// A sweep of the editor's write (stream 1 German, stream 2 dropped) or of its undo, on the
// disc that `layout` places on `disk`; the undo's starts from that write done.
Sweep editorSweep(PowerCutStorage& disk, const Layout& layout, Run run);

}  // namespace power_cut
