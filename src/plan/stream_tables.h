#pragma once

#include <vector>

#include "editing/stream_order.h"
#include "editing/write.h"
#include "txn/transaction.h"

namespace plan {

// What renumbering the streams changes in the four information files' tables: the attribute
// tables (and the Video Manager's copy of them) and the title chains' stream control tables,
// each file by its own tables. Only the title chains: a menu chain's entries map the menu's
// own streams.
std::vector<txn::Patch> planStreamTables(const editing::StreamOrder& order,
                                         const editing::WriteInput& input, int titleSet);

}  // namespace plan
