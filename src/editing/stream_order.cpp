/*
 * Turns the editor's chosen stream order into a StreamOrder and plans its patches: stream tables
 * first, then the program and button commands that select streams. The plan feeds three previews:
 * the log line counting remapped commands, the player's start before and after the write, and
 * whether hiding the start subtitle changes any byte. Each preview plans on the scanned bytes
 * through scannedInput and reads VOBs through a freshly opened disc. playerStarts applies the plan
 * to copies of the files and runs the start detection again.
 */
#include "editing/stream_order.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include "editing/disc_files.h"
#include "editing/refusal_codes.h"
#include "ifo/layout.h"
#include "plan/stream_commands.h"
#include "plan/stream_tables.h"

namespace editing {

namespace {

// Each list's scanned number, or its own 1-based position when `from` is 0; lists with from {2, 1,
// 0} give {2, 1, 3}.
template <typename Lists>
std::vector<int> fromOf(const Lists& lists) {
    std::vector<int> from;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        from.push_back(lists[i].from != 0 ? lists[i].from : static_cast<int>(i + 1));
    }
    return from;
}

// Maps each old 0-based number to its new 0-based position. With from {2, 3, 1}, the result is {2,
// 0, 1}. A from value outside 1..size makes `at` throw std::out_of_range.
std::vector<int> inverse(const std::vector<int>& from) {
    std::vector<int> renumbered(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        renumbered.at(static_cast<std::size_t>(from[i] - 1)) = static_cast<int>(i);
    }
    return renumbered;
}

// Nothing when the source has no spelling of `name`. The read lambda shares ownership of the
// DiscFile, so every copy of the VobFile keeps it open.
std::optional<VobFile> openVob(txn::Storage& storage, const ifo::DiscSource& source,
                               const std::string& name) {
    if (source.spellings(name).empty()) return std::nullopt;
    auto file = std::make_shared<DiscFile>(storage, source, name);
    VobFile vob{source.find(name).name, file->path(), file->size(), nullptr};
    vob.read = [file](std::uint64_t position, std::size_t count) {
        return file->read(position, count);
    };
    return vob;
}

}  // namespace

ifo::StreamRenumbering StreamOrder::renumbering() const {
    // Audio is left empty when its order stays, since inverse of an empty list is empty.
    std::vector<int> subpicture = inverse(subpictureFrom);
    // Hiding the start's subtitle moves no stream, but the subpicture numbers are followed
    // through the registers as a renumbering's are.
    if (subpicture.empty() && subpictureHidden) {
        // The identity mapping over all kSubtitleLists numbers, 0, 1, 2 and so on.
        subpicture.resize(EditorState::kSubtitleLists);
        std::iota(subpicture.begin(), subpicture.end(), 0);
    }
    return {inverse(audioFrom), subpicture};
}

// Lists are filled only for a kind the state reports reordered. The hidden flag is copied
// regardless, so an order can be any() with both lists empty.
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
    order.subpictureHidden = state.subtitleHiddenChosen();
    return order;
}

// The menu VOB is part 0. Title parts 1 to 9 are taken in turn until the first missing one, so
// parts after a gap are not read.
TitleSetVobs titleSetVobs(txn::Storage& storage, const ifo::DiscSource& source, int titleSet) {
    TitleSetVobs vobs;
    vobs.videoManager = openVob(storage, source, ifo::kVmgVob);
    vobs.menu = openVob(storage, source, ifo::titleSetVobName(titleSet, 0));
    for (int part = 1; part <= 9; ++part) {
        std::optional<VobFile> vob = openVob(storage, source, ifo::titleSetVobName(titleSet, part));
        if (!vob) break;
        vobs.titles.push_back(std::move(*vob));
    }
    return vobs;
}

// An order that changes nothing plans nothing. Command patches follow the table patches in
// `information`.
OrderPlan planStreamOrder(const StreamOrder& order, const WriteInput& input, int titleSet,
                          const TitleSetVobs& vobs) {
    OrderPlan plan;
    if (!order.any()) return plan;
    plan.information = plan::planStreamTables(order, input, titleSet);
    plan::CommandPlan commands = plan::planStreamCommands(order, input, vobs);
    plan.information.insert(plan.information.end(), commands.information.begin(),
                            commands.information.end());
    plan.buttons = std::move(commands.buttons);
    plan.programCommands = commands.programCommands;
    plan.buttonCommands = commands.buttonCommands;
    return plan;
}

// The WriteInput points into `disc` and `set`, which must outlive it. Each file and its backup
// slot share the same bytes and path.
WriteInput scannedInput(const ScannedDisc& disc, const ScannedTitleSet& set) {
    // The backups stand in for themselves: the scan keeps only the files it read.
    const std::string vtsPath = disc.source.displayPath(set.ifo.name);
    const std::string vmgPath = disc.source.displayPath(disc.vmg.name);
    WriteInput input;
    input.contents = {&set.ifo.bytes, &set.ifo.bytes, &disc.vmg.bytes, &disc.vmg.bytes};
    input.paths = {vtsPath, vtsPath, vmgPath, vmgPath};
    return input;
}

namespace {

// Title VOBs larger than this are not copied to play the planned disc.
constexpr std::size_t kLargestCopiedVob = 64 << 20;

// The bytes of the files the order's plan changes, as they would be after it; none when a
// patched VOB is too large to copy.
std::optional<std::map<std::string, ifo::Bytes>> plannedFiles(const OrderPlan& plan,
                                                              const ScannedDisc& disc,
                                                              const ScannedTitleSet& set,
                                                              const TitleSetVobs& vobs) {
    // Only the title set's and the Video Manager's own files are patched here. A VOB is added the
    // first time a button patch touches it.
    std::map<std::string, ifo::Bytes> files;
    files[set.ifo.name] = set.ifo.bytes;
    files[disc.vmg.name] = disc.vmg.bytes;
    for (const txn::Patch& patch : plan.information) {
        // The backups' patches repeat the files'.
        const std::string& name = patch.member == kTitleSet ? set.ifo.name
                                  : patch.member == kVmg    ? disc.vmg.name
                                                            : "";
        if (name.empty()) continue;
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  files[name].begin() + static_cast<long>(patch.position));
    }
    std::vector<const VobFile*> all;
    if (vobs.videoManager) all.push_back(&*vobs.videoManager);
    if (vobs.menu) all.push_back(&*vobs.menu);
    for (const VobFile& vob : vobs.titles) all.push_back(&vob);
    for (const VobPatch& patch : plan.buttons) {
        if (!files.count(patch.file)) {
            const auto vob = std::find_if(all.begin(), all.end(),
                                          [&](const VobFile* v) { return v->name == patch.file; });
            // A VOB that is missing or over 64 MiB (67,108,864 bytes) drops the whole result, not
            // just that VOB.
            if (vob == all.end() || (*vob)->size > kLargestCopiedVob) return std::nullopt;
            // The whole VOB is read at once, so later patches to the same file reuse this copy.
            files[patch.file] = (*vob)->read(0, static_cast<std::size_t>((*vob)->size));
        }
        std::copy(patch.bytes.begin(), patch.bytes.end(),
                  files[patch.file].begin() + static_cast<long>(patch.position));
    }
    return files;
}

// The stream number `now` had as scanned, for a number in the new order.
int scannedNumber(const std::vector<int>& from, int number) {
    return from.empty() || number > static_cast<int>(from.size())
               ? number
               : from[static_cast<std::size_t>(number - 1)];
}

}  // namespace

PlayerStarts playerStarts(txn::Storage& storage, const StreamOrder& order, const ScannedDisc& disc,
                          int titleSet) {
    PlayerStarts starts;
    // A title set the scan lacks gives no starts at all.
    const ScannedTitleSet* set = disc.titleSet(titleSet);
    if (!set) return starts;
    const std::string vmgPath = disc.source.displayPath(disc.vmg.name);
    starts.now =
        plan::playerStart(disc.source, ifo::CheckedBytes(disc.vmg.bytes, vmgPath), titleSet);
    // With no order, or no readable start now, only `now` is reported.
    if (!order.any() || !starts.now) return starts;
    try {
        const ifo::DiscSource source = openDisc(storage, disc.source.path());
        const TitleSetVobs vobs = titleSetVobs(storage, source, set->number);
        const OrderPlan plan = planStreamOrder(order, scannedInput(disc, *set), set->number, vobs);
        const auto files = plannedFiles(plan, disc, *set, vobs);
        if (!files) return starts;
        // Runs the same start detection with the planned files overriding the scanned ones.
        const auto planned = plan::playerStart(
            disc.source, ifo::CheckedBytes(disc.vmg.bytes, vmgPath), titleSet, *files);
        if (!planned) return starts;
        starts.planned = planned;
        const std::optional<int> subtitle =
            planned->subtitle
                ? std::optional<int>(scannedNumber(order.subpictureFrom, *planned->subtitle))
                : std::nullopt;
        // Both numbers are compared in scanned terms. With audioFrom {2, 1}, a planned audio of 1
        // equals a current audio of 2. Two absent subtitles count as equal.
        starts.unchanged = scannedNumber(order.audioFrom, planned->audio) == starts.now->audio &&
                           subtitle == starts.now->subtitle;
    } catch (const std::exception&) {
        // A plan that fails says why in its own line; the start is then unknown.
    }
    return starts;
}

// Yields zero, one or two lines, depending on which starts are known.
std::vector<std::string> playerStartLines(const PlayerStarts& starts) {
    std::vector<std::string> lines;
    if (starts.now) lines.push_back("Плеер начнёт с: " + plan::startText(*starts.now));
    if (starts.planned) {
        const std::string text = plan::startText(*starts.planned);
        lines.push_back(starts.unchanged
                            ? "Запись не изменит, с чего начнёт плеер (после неё: " + text + ")"
                            : "После записи плеер начнёт с: " + text);
    }
    return lines;
}

std::string remapLine(int programCommands, int buttonCommands) {
    return "Команд выбора дорожки будет исправлено: " + std::to_string(programCommands) +
           " в программах, " + std::to_string(buttonCommands) + " в кнопках меню";
}

// Plans an order whose only change is hiding the start subtitle. Errors from opening or planning
// propagate to the caller.
bool startWithoutSubtitle(EditorState& state) {
    const ScannedTitleSet* set = state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    if (!set) throw txn::WriteRefused(code::kNoMovie, kRefuseNoMovie);
    StreamOrder order;
    order.subpictureHidden = true;
    const ifo::DiscSource source = openDisc(state.storage(), state.disc()->source.path());
    const OrderPlan plan = planStreamOrder(order, scannedInput(*state.disc(), *set), set->number,
                                           titleSetVobs(state.storage(), source, set->number));
    // An empty plan means the start already shows no subtitle, so the state stays as it was.
    if (plan.information.empty() && plan.buttons.empty()) return false;
    state.hideSubtitleAtStart(true);
    return true;
}

std::string describeStreamOrder(txn::Storage& storage, const StreamOrder& order,
                                const ScannedDisc& disc, int titleSet) {
    // An unchanged order, or a title set the scan lacks, gives an empty line.
    const ScannedTitleSet* set = disc.titleSet(titleSet);
    if (!order.any() || !set) return {};
    try {
        const ifo::DiscSource source = openDisc(storage, disc.source.path());
        const WriteInput input = scannedInput(disc, *set);
        const OrderPlan plan =
            planStreamOrder(order, input, set->number, titleSetVobs(storage, source, set->number));
        return remapLine(plan.programCommands, plan.buttonCommands);
    } catch (const std::exception& e) {
        // Whatever stops the count will stop the write: the log says why.
        return e.what();
    }
}

std::string describeStreamOrder(const EditorState& state) {
    // A state with no scanned disc has nothing to describe.
    if (!state.disc()) return {};
    return describeStreamOrder(state.storage(), streamOrderOf(state), *state.disc(),
                               state.titleSet());
}

}  // namespace editing
