#pragma once

#include <vector>

#include "cli/library_batch.h"
#include "cli/library_line.h"

namespace cli {

// Undoes the batch's writes, the last first, each where it is still the last write of its
// disc: undone, unchanged (found undone already), skipped (a later write, or no record) or
// refused and failed as a write is. One line per write.
std::vector<DiscLine> undoBatch(const std::vector<BatchEntry>& entries);

}  // namespace cli
