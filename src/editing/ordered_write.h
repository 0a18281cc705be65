#pragma once

#include <string>
#include <vector>

#include "editing/stream_order.h"
#include "editing/write.h"
#include "txn/write_session.h"

namespace editing {

// The VOB files that the new order's button commands patch, as the disc spells them: the
// write's session opens them after the four information files. None when the order stays.
// Throws txn::WriteRefused, as planButtons, before anything is opened for writing.
std::vector<std::string> orderedWriteVobs(const StreamOrder& order, const ScannedDisc& scanned,
                                          const ScannedTitleSet& set,
                                          const ifo::DiscSource& source);

// The write's patches: the order's (information files, then the session's VOBs), followed by
// the languages', purposes' and counts' planned on the files as the order leaves them. Logs
// how many commands the order remaps.
std::vector<txn::Patch> planOrderedWrite(EditorState& state, const StreamOrder& order,
                                         const WriteInput& input, txn::WriteSession& session);

}  // namespace editing
