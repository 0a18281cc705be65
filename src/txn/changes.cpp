/*
 * Turns a plan's patches, which are applied in order with later ones winning, into disjoint Change
 * records holding the bytes before and after. It collects each member's touched ranges and merges
 * those that overlap or meet. It reads each merged range once through `current`, replays every
 * patch inside it, and keeps only the runs that really differ. The std::map keyed by member and
 * the sorted ranges make the result come out ordered by member and position.
 */
#include "txn/changes.h"

#include <algorithm>
#include <map>

namespace txn {

std::vector<Change> changesOf(const std::vector<Patch>& patches, const CurrentBytes& current) {
    // Per member, the ranges the patches touch, merged where they overlap or meet.
    std::map<std::size_t, std::vector<std::pair<std::uint64_t, std::uint64_t>>> touched;
    for (const Patch& patch : patches) {
        // An empty patch touches nothing and is dropped here.
        if (!patch.bytes.empty()) {
            touched[patch.member].push_back({patch.position, patch.position + patch.bytes.size()});
        }
    }
    std::vector<Change> changes;
    for (auto& [member, ranges] : touched) {
        std::sort(ranges.begin(), ranges.end());
        std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
        for (const auto& range : ranges) {
            // Ranges that only meet also merge, because of `<=`: [0,4) and [4,6) become [0,6).
            if (!merged.empty() && range.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, range.second);
            } else {
                merged.push_back(range);
            }
        }
        for (const auto& [from, to] : merged) {
            const ifo::Bytes before = current(member, from, static_cast<std::size_t>(to - from));
            ifo::Bytes after = before;
            // Patches are replayed in plan order, so a later patch overwrites an earlier one on
            // the same bytes. Each patch lies wholly inside exactly one merged range, so this test
            // picks out just the patches of this range.
            for (const Patch& patch : patches) {
                if (patch.member != member || patch.position < from ||
                    patch.position + patch.bytes.size() > to) {
                    continue;
                }
                std::copy(patch.bytes.begin(), patch.bytes.end(),
                          after.begin() + static_cast<long>(patch.position - from));
            }
            // Only the runs that differ: a byte written with what it held is no change.
            std::size_t at = 0;
            // With before AB CD EF and after AB 00 EF, this yields one change at from+1, with CD
            // before and 00 after.
            while (at < after.size()) {
                while (at < after.size() && after[at] == before[at]) ++at;
                std::size_t end = at;
                while (end < after.size() && after[end] != before[end]) ++end;
                if (end > at) {
                    changes.push_back({static_cast<std::uint32_t>(member), from + at,
                                       ifo::Bytes(before.begin() + static_cast<long>(at),
                                                  before.begin() + static_cast<long>(end)),
                                       ifo::Bytes(after.begin() + static_cast<long>(at),
                                                  after.begin() + static_cast<long>(end))});
                }
                at = end;
            }
        }
    }
    return changes;
}

}  // namespace txn
