/*
 * Plans a write that also reorders a title set's streams. orderedWriteVobs names the VOBs the
 * order's plan may read: the Video Manager's, the menu's and the title set's title VOBs. It names
 * none when the order changes nothing. The caller passes that same list back to planOrderedWrite
 * together with a reader, and sessionVobs makes every listed VOB read through that reader.
 * planOrderedWrite returns the order's patches, then planWrite's patches computed on information
 * files that already carry the order's changes.
 */
#include "editing/ordered_write.h"

#include <algorithm>

#include "txn/refusal.h"
#include "txn/transaction.h"

namespace editing {

namespace {

// The title set's VOBs, read through the session.
TitleSetVobs sessionVobs(const TitleSetVobs& onDisc, const std::vector<std::string>& vobs,
                         const VobReader& read) {
    // The copy leaves `onDisc` untouched, and a VOB missing from `vobs` keeps its own reader.
    TitleSetVobs found = onDisc;
    const auto bySession = [&](VobFile& vob) {
        if (std::find(vobs.begin(), vobs.end(), vob.name) == vobs.end()) return;
        // Captures `read` and the name by value, so the reader stays valid after this function
        // returns.
        vob.read = [read, name = vob.name](std::uint64_t position, std::size_t count) {
            return read(name, position, count);
        };
    };
    if (found.videoManager) bySession(*found.videoManager);
    if (found.menu) bySession(*found.menu);
    for (VobFile& vob : found.titles) bySession(vob);
    return found;
}

}  // namespace

std::vector<std::string> orderedWriteVobs(txn::Storage& storage, const StreamOrder& order,
                                          const ScannedTitleSet& set,
                                          const ifo::DiscSource& source) {
    if (!order.any()) return {};
    const TitleSetVobs onDisc = titleSetVobs(storage, source, set.number);
    std::vector<std::string> names;
    if (onDisc.videoManager) names.push_back(onDisc.videoManager->name);
    if (onDisc.menu) names.push_back(onDisc.menu->name);
    for (const VobFile& vob : onDisc.titles) names.push_back(vob.name);
    return names;
}

std::vector<txn::Patch> planOrderedWrite(EditorState& state, const StreamOrder& order,
                                         const WriteInput& input,
                                         const std::vector<std::string>& vobs,
                                         const VobReader& read) {
    // Without a new order the write is planWrite's alone: no VOB is read and no remap line is
    // logged.
    if (!order.any()) return planWrite(state, input);
    const ScannedTitleSet& set = *state.disc()->titleSet(state.titleSet());
    const OrderPlan plan = planStreamOrder(
        order, input, set.number,
        sessionVobs(titleSetVobs(state.storage(), state.disc()->source, set.number), vobs, read));
    std::vector<txn::Patch> patches = plan.information;
    for (const VobPatch& patch : plan.buttons) {
        // A VOB patch's member is its index in `vobs` offset by kWriteFiles: the third name (index
        // 2) becomes member kWriteFiles + 2. A file absent from the list is refused as stale.
        const auto vob = std::find(vobs.begin(), vobs.end(), patch.file);
        if (vob == vobs.end())
            throw txn::WriteRefused(txn::code::kStale, txn::kRefuseStale, patch.file);
        patches.push_back({kWriteFiles + static_cast<std::size_t>(vob - vobs.begin()),
                           patch.position, patch.bytes});
    }

    // Only the files present in `input` are copied. `orderedInput` points at these copies, so the
    // caller's contents stay as they were.
    std::array<ifo::Bytes, kWriteFiles> ordered;
    WriteInput orderedInput = input;
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        if (!input.contents[f]) continue;
        ordered[f] = *input.contents[f];
        orderedInput.contents[f] = &ordered[f];
    }
    // Each information patch is applied to its member's copy, so planWrite plans the languages,
    // purposes and counts on the files as the order leaves them.
    for (const txn::Patch& patch : plan.information) {
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  ordered[patch.member].begin() + static_cast<long>(patch.position));
    }
    const std::vector<txn::Patch> own = planWrite(state, orderedInput);
    patches.insert(patches.end(), own.begin(), own.end());
    // Logs how many program and button commands the order remaps.
    state.appendLog(remapLine(plan.programCommands, plan.buttonCommands));
    return patches;
}

}  // namespace editing
