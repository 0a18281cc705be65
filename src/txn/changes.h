#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "txn/journal.h"

namespace txn {

// A change as a plan records it: `bytes` at `position` of member `member`, in the order
// applied; later patches may overwrite earlier ones.
struct Patch {
    std::size_t member;
    std::uint64_t position;
    ifo::Bytes bytes;
    bool operator==(const Patch&) const = default;
};

// The member's bytes before the write: `count` bytes at `position` of member `member`.
using CurrentBytes =
    std::function<ifo::Bytes(std::size_t member, std::uint64_t position, std::size_t count)>;

// The patches as disjoint changes, sorted by member and position, each with the bytes before
// and after the whole write; runs of unchanged bytes are left out.
std::vector<Change> changesOf(const std::vector<Patch>& patches, const CurrentBytes& current);

}  // namespace txn
