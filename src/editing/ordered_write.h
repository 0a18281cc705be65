#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editing/stream_order.h"
#include "editing/write.h"

namespace editing {

// The VOB files that the new order's plan reads, as the disc spells them: the Video
// Manager's and the title set's. None when the order stays.
std::vector<std::string> orderedWriteVobs(txn::Storage& storage, const StreamOrder& order,
                                          const ScannedTitleSet& set,
                                          const ifo::DiscSource& source);

// `count` bytes at `position` of the VOB `name`, as the write's session reads them under the
// disc's lock: only the sectors the plan needs, never the whole file.
using VobReader =
    std::function<ifo::Bytes(const std::string& name, std::uint64_t position, std::size_t count)>;

// The write's patches: the order's (information files, then the VOBs, VOB i of `vobs` as
// file kWriteFiles + i), followed by the languages', purposes' and counts' planned on the
// files as the order leaves them. Logs how many commands the order remaps.
std::vector<txn::Patch> planOrderedWrite(EditorState& state, const StreamOrder& order,
                                         const WriteInput& input,
                                         const std::vector<std::string>& vobs,
                                         const VobReader& read);

}  // namespace editing
