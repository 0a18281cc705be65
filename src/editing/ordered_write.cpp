#include "editing/ordered_write.h"

#include <algorithm>

#include "ifo/checked_bytes.h"
#include "txn/refusal.h"

namespace editing {

namespace {

// The VOBs a button plan patches, each once, in the plan's order.
std::vector<std::string> patchedVobs(const ButtonPlan& plan) {
    std::vector<std::string> names;
    for (const VobPatch& patch : plan.patches) {
        if (std::find(names.begin(), names.end(), patch.file) == names.end())
            names.push_back(patch.file);
    }
    return names;
}

// The session's VOBs (from index kWriteFiles on), read from the contents it holds.
TitleSetVobs sessionVobs(const txn::WriteSession& session, const TitleSetVobs& onDisc) {
    TitleSetVobs vobs = onDisc;
    const auto bySession = [&](VobFile& vob) {
        for (std::size_t f = kWriteFiles; f < session.count(); ++f) {
            if (session.name(f) != vob.name) continue;
            const ifo::Bytes* bytes = &session.contents(f);
            vob.read = [bytes, path = vob.path](std::uint64_t position, std::size_t count) {
                ifo::CheckedBytes(*bytes, path).checkInside(position, count);
                const auto begin = bytes->begin() + static_cast<long>(position);
                return ifo::Bytes(begin, begin + static_cast<long>(count));
            };
        }
    };
    if (vobs.videoManager) bySession(*vobs.videoManager);
    if (vobs.menu) bySession(*vobs.menu);
    for (VobFile& vob : vobs.titles) bySession(vob);
    return vobs;
}

}  // namespace

std::vector<std::string> orderedWriteVobs(const StreamOrder& order, const ScannedDisc& scanned,
                                          const ScannedTitleSet& set,
                                          const ifo::DiscSource& source) {
    if (!order.any()) return {};
    return patchedVobs(
        planButtons(order, ifo::CheckedBytes(set.ifo.bytes, source.displayPath(set.ifo.name)),
                    ifo::CheckedBytes(scanned.vmg.bytes, source.displayPath(scanned.vmg.name)),
                    titleSetVobs(source, set.number)));
}

std::vector<txn::Patch> planOrderedWrite(EditorState& state, const StreamOrder& order,
                                         const WriteInput& input, txn::WriteSession& session) {
    if (!order.any()) return planWrite(state, input);
    const ScannedTitleSet& set = *state.disc()->titleSet(state.titleSet());
    const InformationPlan information = planInformation(order, input, set.number);
    const ButtonPlan buttons =
        planButtons(order, ifo::CheckedBytes(*input.contents[kTitleSet], input.paths[kTitleSet]),
                    ifo::CheckedBytes(*input.contents[kVmg], input.paths[kVmg]),
                    sessionVobs(session, titleSetVobs(state.disc()->source, set.number)));
    std::vector<txn::Patch> patches = information.patches;
    for (const VobPatch& patch : buttons.patches) {
        std::size_t f = kWriteFiles;
        while (f < session.count() && session.name(f) != patch.file) ++f;
        if (f == session.count()) throw txn::WriteRefused(kRefuseStale, patch.file);
        patches.push_back({f, patch.position, patch.bytes});
    }

    std::array<ifo::Bytes, kWriteFiles> ordered;
    WriteInput orderedInput = input;
    for (std::size_t f = 0; f < kWriteFiles; ++f) {
        ordered[f] = *input.contents[f];
        orderedInput.contents[f] = &ordered[f];
    }
    for (const txn::Patch& patch : information.patches) {
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  ordered[patch.file].begin() + static_cast<long>(patch.position));
    }
    const std::vector<txn::Patch> own = planWrite(state, orderedInput);
    patches.insert(patches.end(), own.begin(), own.end());
    state.appendLog(remapLine(information.commands, buttons.commands));
    return patches;
}

}  // namespace editing
