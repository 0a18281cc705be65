#include "editing/stream_order.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "ifo/byte_file.h"
#include "ifo/error.h"
#include "ifo/layout.h"
#include "ifo/nav_pack.h"
#include "ifo/tables.h"
#include "plan/stream_commands.h"

namespace editing {

namespace {

template <typename Lists>
std::vector<int> fromOf(const Lists& lists) {
    std::vector<int> from;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        from.push_back(lists[i].from != 0 ? lists[i].from : static_cast<int>(i + 1));
    }
    return from;
}

std::vector<int> inverse(const std::vector<int>& from) {
    std::vector<int> renumbered(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        renumbered.at(static_cast<std::size_t>(from[i] - 1)) = static_cast<int>(i);
    }
    return renumbered;
}

std::string vobName(int titleSet, int part) {
    char name[16];
    std::snprintf(name, sizeof name, "vts_%02d_%d.vob", titleSet, part);
    return name;
}

std::optional<VobFile> openVob(const ifo::DiscSource& source, const std::string& name) {
    if (source.spellings(name).empty()) return std::nullopt;
    auto file = std::make_shared<ifo::ByteFile>(ifo::ByteFile::open(source, name));
    VobFile vob{source.find(name).name, file->path(), file->size(), nullptr};
    vob.read = [file](std::uint64_t position, std::size_t count) {
        return file->read(position, count);
    };
    return vob;
}

// Puts the entries of a table in their new order: entry i gets the bytes entry from[i] had.
template <typename At>
void permute(std::vector<txn::Patch>& patches, std::size_t which, const ifo::CheckedBytes& file,
             const std::vector<int>& from, At at, std::uint64_t size, std::uint64_t limit) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        const int k = static_cast<int>(i + 1);
        if (from[i] == k) continue;
        const std::uint64_t to = at(k), source = at(from[i]);
        if (to + size > limit || source + size > limit) continue;
        file.checkInside(to, size);
        file.checkInside(source, size);
        const auto begin = file.bytes().begin() + static_cast<long>(source);
        patches.push_back({which, to, ifo::Bytes(begin, begin + static_cast<long>(size))});
    }
}

constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

}  // namespace

ifo::StreamRenumbering StreamOrder::renumbering() const {
    return {audioFrom.empty() ? std::vector<int>{} : inverse(audioFrom),
            subpictureFrom.empty() ? std::vector<int>{} : inverse(subpictureFrom)};
}

StreamOrder streamOrderOf(const EditorState& state) {
    StreamOrder order;
    if (audioReordered(state)) {
        order.audioFrom = fromOf(state.lists());
        order.audioDefault = state.audioDefaultChosen();
    }
    if (subtitlesReordered(state)) {
        order.subpictureFrom = fromOf(state.subtitles());
        order.subpictureDefault = state.subtitleDefaultChosen();
    }
    return order;
}

TitleSetVobs titleSetVobs(const ifo::DiscSource& source, int titleSet) {
    TitleSetVobs vobs;
    vobs.videoManager = openVob(source, ifo::kVmgVob);
    vobs.menu = openVob(source, vobName(titleSet, 0));
    for (int part = 1; part <= 9; ++part) {
        std::optional<VobFile> vob = openVob(source, vobName(titleSet, part));
        if (!vob) break;
        vobs.titles.push_back(std::move(*vob));
    }
    return vobs;
}

OrderPlan planStreamOrder(const StreamOrder& order, const WriteInput& input, int titleSet,
                          const TitleSetVobs& vobs) {
    OrderPlan plan;
    if (!order.any()) return plan;
    const auto file = [&](WriteFile which) {
        return ifo::CheckedBytes(*input.contents[which], input.paths[which]);
    };
    for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes bytes = file(which);
        permute(
            plan.information, which, bytes, order.audioFrom,
            [](int k) { return ifo::vtsAudioEntry(k); }, ifo::kAudioEntrySize, kNoLimit);
        permute(
            plan.information, which, bytes, order.audioFrom,
            [](int k) { return ifo::vtsMultichannelEntry(k); }, ifo::kVtsMultichannelEntrySize,
            kNoLimit);
        permute(
            plan.information, which, bytes, order.subpictureFrom,
            [](int k) { return ifo::vtsSubpictureEntry(k); }, ifo::kSubpictureEntrySize, kNoLimit);
        // Only the title chains: a menu chain's entries map the menu's own streams. Each file
        // by its own chains' table.
        for (const ifo::ProgramChain& chain : ifo::programChains(bytes)) {
            permute(
                plan.information, which, bytes, order.audioFrom,
                [&](int k) { return ifo::chainAudioControl(chain.position, k); }, 2, kNoLimit);
            permute(
                plan.information, which, bytes, order.subpictureFrom,
                [&](int k) { return ifo::chainSubpictureControl(chain.position, k); }, 4, kNoLimit);
        }
    }

    for (const WriteFile which : {kVmg, kVmgBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes vmg = file(which);
        const std::uint64_t record = ifo::attributeRecord(vmg, titleSet);
        const std::uint64_t end = record + std::uint64_t{vmg.u32(ifo::recordLastByte(record))} + 1;
        permute(
            plan.information, which, vmg, order.audioFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsAudioEntry(k)); },
            ifo::kAudioEntrySize, end);
        permute(
            plan.information, which, vmg, order.subpictureFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsSubpictureEntry(k)); },
            ifo::kSubpictureEntrySize, end);
    }

    plan::CommandPlan commands = plan::planStreamCommands(order, input, vobs);
    plan.information.insert(plan.information.end(), commands.information.begin(),
                            commands.information.end());
    plan.buttons = std::move(commands.buttons);
    plan.programCommands = commands.programCommands;
    plan.buttonCommands = commands.buttonCommands;
    return plan;
}

WriteInput scannedInput(const ScannedDisc& disc, const ScannedTitleSet& set) {
    // The backups stand in for themselves: the scan keeps only the files it read.
    const std::string vtsPath = disc.source.displayPath(set.ifo.name);
    const std::string vmgPath = disc.source.displayPath(disc.vmg.name);
    WriteInput input;
    input.contents = {&set.ifo.bytes, &set.ifo.bytes, &disc.vmg.bytes, &disc.vmg.bytes};
    input.paths = {vtsPath, vtsPath, vmgPath, vmgPath};
    return input;
}

std::string remapLine(int programCommands, int buttonCommands) {
    return "Команд выбора дорожки будет исправлено: " + std::to_string(programCommands) +
           " в программах, " + std::to_string(buttonCommands) + " в кнопках меню";
}

std::string describeStreamOrder(const StreamOrder& order, const ScannedDisc& disc, int titleSet) {
    const ScannedTitleSet* set = disc.titleSet(titleSet);
    if (!order.any() || !set) return {};
    try {
        const ifo::DiscSource source = ifo::DiscSource::open(disc.source.path());
        const WriteInput input = scannedInput(disc, *set);
        const OrderPlan plan =
            planStreamOrder(order, input, set->number, titleSetVobs(source, set->number));
        return remapLine(plan.programCommands, plan.buttonCommands);
    } catch (const std::exception& e) {
        // Whatever stops the count will stop the write: the log says why.
        return e.what();
    }
}

std::string describeStreamOrder(const EditorState& state) {
    if (!state.disc()) return {};
    return describeStreamOrder(streamOrderOf(state), *state.disc(), state.titleSet());
}

}  // namespace editing
