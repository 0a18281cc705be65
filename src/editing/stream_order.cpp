#include "editing/stream_order.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "editing/refusal_codes.h"
#include "ifo/byte_file.h"
#include "ifo/error.h"
#include "ifo/layout.h"
#include "ifo/nav_pack.h"
#include "ifo/tables.h"
#include "txn/refusal.h"

namespace editing {

namespace {

using ifo::RemappedCommand;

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

[[noreturn]] void refuse(const std::string& reason, const std::string& where,
                         const std::string& file) {
    throw txn::WriteRefused(code::kReorder, kRefuseReorder + reason + "; " + where, file);
}

std::string commandPlace(const std::string& chain, const ifo::ChainCommand& command) {
    static const char* const kinds[] = {"предкоманда", "посткоманда", "команда ячейки"};
    return chain + ", " + kinds[command.kind] + " " + std::to_string(command.index);
}

// Reads a VOB's navigation packs by their sector in the VOBs the map counts from.
class VobSectors {
  public:
    explicit VobSectors(std::vector<const VobFile*> files) : files_(std::move(files)) {}

    struct Pack {
        const VobFile* file;
        std::uint64_t position;
        ifo::Bytes bytes;
    };
    Pack read(std::uint64_t sector, const std::string& mapFile) const {
        std::uint64_t position = sector * ifo::kSectorSize;
        for (const VobFile* file : files_) {
            if (position + ifo::kSectorSize <= file->size) {
                return {file, position, file->read(position, ifo::kSectorSize)};
            }
            if (position < file->size) break;  // a sector split across two files
            position -= file->size;
        }
        throw ifo::Error(ifo::kPointsOutside, mapFile);
    }

  private:
    std::vector<const VobFile*> files_;
};

// A remapped command where the streams it names may belong to another title set.
RemappedCommand foreign(RemappedCommand remapped) {
    if (remapped.kind == RemappedCommand::kRemapped) {
        remapped.kind = RemappedCommand::kRefused;
        remapped.reason = kVmgSelectsStreams;
    }
    return remapped;
}

void planVobs(const ifo::StreamRenumbering& renumbering, const ifo::CheckedBytes& vts,
              std::uint64_t mapSector, const VobSectors& vobs, bool ours, ButtonPlan& plan) {
    const std::uint64_t map = std::uint64_t{vts.u32(mapSector)} * ifo::kSectorSize;
    if (map == 0) return;
    const std::uint64_t lastByte = vts.u32(ifo::vobuMapLastByte(map));
    vts.checkInside(map, lastByte + 1);
    const std::uint64_t entries = lastByte < 4 ? 0 : (lastByte + 1 - 4) / 4;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const VobSectors::Pack pack = vobs.read(vts.u32(ifo::vobuMapEntry(map, i)), vts.file());
        const ifo::CheckedBytes bytes(pack.bytes, pack.file->path);
        int button = 0;
        for (const std::uint64_t at : ifo::buttonCommands(bytes)) {
            ++button;
            ifo::Command command;
            std::copy_n(pack.bytes.begin() + static_cast<long>(at), command.size(),
                        command.begin());
            RemappedCommand remapped = ifo::remapStreamCommand(command, renumbering);
            if (!ours) remapped = foreign(remapped);
            if (remapped.kind == ifo::RemappedCommand::kRefused) {
                refuse(remapped.reason,
                       pack.file->name + ", сектор " +
                           std::to_string(pack.position / ifo::kSectorSize) + ", кнопка " +
                           std::to_string(button),
                       pack.file->path);
            }
            if (remapped.kind == ifo::RemappedCommand::kRemapped) {
                plan.patches.push_back({pack.file->name, pack.position + at,
                                        ifo::Bytes(remapped.bytes.begin(), remapped.bytes.end())});
                ++plan.commands;
            }
        }
    }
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

ButtonPlan planButtons(const StreamOrder& order, const ifo::CheckedBytes& vts,
                       const ifo::CheckedBytes& vmg, const TitleSetVobs& vobs) {
    ButtonPlan plan;
    if (!order.any()) return plan;
    const ifo::StreamRenumbering renumbering = order.renumbering();
    const auto missing = [&](int part) {
        static const char* const kinds[] = {"VOB меню диска", "VOB меню", "VOB фильма"};
        return txn::WriteRefused(code::kReorderVob, kRefuseReorderVob + kinds[part], vts.file());
    };
    if (vmg.u32(ifo::kVmgMenuVobuMapSector) != 0) {
        if (!vobs.videoManager) throw missing(0);
        planVobs(renumbering, vmg, ifo::kVmgMenuVobuMapSector, VobSectors({&*vobs.videoManager}),
                 vmg.u16(ifo::kVmgTitleSetCount) == 1, plan);
    }
    if (vts.u32(ifo::kVtsMenuVobuMapSector) != 0) {
        if (!vobs.menu) throw missing(1);
        planVobs(renumbering, vts, ifo::kVtsMenuVobuMapSector, VobSectors({&*vobs.menu}), true,
                 plan);
    }
    if (vts.u32(ifo::kVtsTitleVobuMapSector) != 0) {
        if (vobs.titles.empty()) throw missing(2);
        std::vector<const VobFile*> titles;
        for (const VobFile& file : vobs.titles) titles.push_back(&file);
        planVobs(renumbering, vts, ifo::kVtsTitleVobuMapSector, VobSectors(titles), true, plan);
    }
    return plan;
}

InformationPlan planInformation(const StreamOrder& order, const WriteInput& input, int titleSet) {
    InformationPlan plan;
    if (!order.any()) return plan;
    const auto file = [&](WriteFile which) {
        return ifo::CheckedBytes(*input.contents[which], input.paths[which]);
    };
    const ifo::CheckedBytes vts = file(kTitleSet);
    const std::vector<ifo::ProgramChain> chains = ifo::programChains(vts);
    const ifo::StreamRenumbering renumbering = order.renumbering();

    for (const WriteFile which : {kTitleSet, kTitleSetBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes bytes = file(which);
        permute(
            plan.patches, which, bytes, order.audioFrom,
            [](int k) { return ifo::vtsAudioEntry(k); }, ifo::kAudioEntrySize, kNoLimit);
        permute(
            plan.patches, which, bytes, order.audioFrom,
            [](int k) { return ifo::vtsMultichannelEntry(k); }, ifo::kVtsMultichannelEntrySize,
            kNoLimit);
        permute(
            plan.patches, which, bytes, order.subpictureFrom,
            [](int k) { return ifo::vtsSubpictureEntry(k); }, ifo::kSubpictureEntrySize, kNoLimit);
        // Only the title chains: a menu chain's entries map the menu's own streams. Each file
        // by its own chains' table.
        for (const ifo::ProgramChain& chain : ifo::programChains(bytes)) {
            permute(
                plan.patches, which, bytes, order.audioFrom,
                [&](int k) { return ifo::chainAudioControl(chain.position, k); }, 2, kNoLimit);
            permute(
                plan.patches, which, bytes, order.subpictureFrom,
                [&](int k) { return ifo::chainSubpictureControl(chain.position, k); }, 4, kNoLimit);
        }
    }

    for (const WriteFile which : {kVmg, kVmgBackup}) {
        if (!input.contents[which]) continue;
        const ifo::CheckedBytes vmg = file(which);
        const std::uint64_t record = ifo::attributeRecord(vmg, titleSet);
        const std::uint64_t end = record + std::uint64_t{vmg.u32(ifo::recordLastByte(record))} + 1;
        permute(
            plan.patches, which, vmg, order.audioFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsAudioEntry(k)); },
            ifo::kAudioEntrySize, end);
        permute(
            plan.patches, which, vmg, order.subpictureFrom,
            [&](int k) { return ifo::recordMirror(record, ifo::vtsSubpictureEntry(k)); },
            ifo::kSubpictureEntrySize, end);
    }

    // The chains' commands, each chain once: the title set's title and menu chains, then the
    // Video Manager's first-play and menu chains.
    struct Chain {
        std::uint64_t position;
        std::string place;
        bool titleEntry;
        bool videoManager;
    };
    std::vector<Chain> all;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        all.push_back(
            {chains[i].position, "PGC фильма " + std::to_string(i + 1), chains[i].entry, false});
    }
    const std::vector<std::uint64_t> menus =
        ifo::menuProgramChains(vts, ifo::kVtsMenuChainTableSector);
    for (std::size_t i = 0; i < menus.size(); ++i) {
        all.push_back({menus[i], "PGC меню " + std::to_string(i + 1), false, false});
    }
    const ifo::CheckedBytes vmg = file(kVmg);
    if (const std::uint32_t firstPlay = vmg.u32(ifo::kVmgFirstPlayChain); firstPlay != 0) {
        vmg.checkInside(firstPlay, ifo::kChainSubpictureControlEnd);
        all.push_back({firstPlay, "PGC первого воспроизведения", false, true});
    }
    const std::vector<std::uint64_t> discMenus =
        ifo::menuProgramChains(vmg, ifo::kVmgMenuChainTableSector);
    for (std::size_t i = 0; i < discMenus.size(); ++i) {
        all.push_back({discMenus[i], "PGC меню диска " + std::to_string(i + 1), false, true});
    }
    const bool soleTitleSet = vmg.u16(ifo::kVmgTitleSetCount) == 1;
    // Chains may share a command table; each command is remapped once.
    std::set<std::pair<WriteFile, std::uint64_t>> seen;
    for (const Chain& chain : all) {
        const WriteFile own = chain.videoManager ? kVmg : kTitleSet;
        const WriteFile backup = chain.videoManager ? kVmgBackup : kTitleSetBackup;
        for (const ifo::ChainCommand& command : ifo::chainCommands(file(own), chain.position)) {
            if (!seen.insert({own, command.position}).second) continue;
            const bool start = chain.titleEntry && command.kind == ifo::ChainCommand::kPre;
            for (const WriteFile which : {own, backup}) {
                if (!input.contents[which]) continue;
                const ifo::CheckedBytes bytes = file(which);
                bytes.checkInside(command.position, ifo::kCommandSize);
                // The backup's command is found where the file's is; a backup laid out
                // otherwise there is not guessed at.
                if (which == backup &&
                    !std::equal(bytes.bytes().begin() + static_cast<long>(command.position),
                                bytes.bytes().begin() +
                                    static_cast<long>(command.position + ifo::kCommandSize),
                                file(own).bytes().begin() + static_cast<long>(command.position))) {
                    throw txn::WriteRefused(code::kReorderBackup, kRefuseBackupCommands,
                                            bytes.file());
                }
                ifo::Command before;
                std::copy_n(bytes.bytes().begin() + static_cast<long>(command.position),
                            before.size(), before.begin());
                RemappedCommand remapped =
                    ifo::remapStreamCommand(before, renumbering, start && order.audioDefault,
                                            start && order.subpictureDefault);
                if (chain.videoManager && !soleTitleSet) remapped = foreign(remapped);
                if (remapped.kind == RemappedCommand::kRefused) {
                    refuse(remapped.reason, commandPlace(chain.place, command), bytes.file());
                }
                if (remapped.kind == RemappedCommand::kRemapped) {
                    plan.patches.push_back(
                        {which, command.position,
                         ifo::Bytes(remapped.bytes.begin(), remapped.bytes.end())});
                    if (which == own) ++plan.commands;
                }
            }
        }
    }
    return plan;
}

std::string remapLine(int programCommands, int buttonCommands) {
    return "Команд выбора дорожки будет исправлено: " + std::to_string(programCommands) +
           " в программах, " + std::to_string(buttonCommands) + " в кнопках меню";
}

std::string describeStreamOrder(const StreamOrder& order, const ScannedDisc& disc, int titleSet) {
    const ScannedTitleSet* set = disc.titleSet(titleSet);
    if (!order.any() || !set) return {};
    try {
        const ifo::CheckedBytes vts(set->ifo.bytes, disc.source.displayPath(set->ifo.name));
        const ifo::DiscSource source = ifo::DiscSource::open(disc.source.path());
        // The backups stand in for themselves: the scan keeps only the files it read.
        const std::string vmgPath = disc.source.displayPath(disc.vmg.name);
        WriteInput input;
        input.contents = {&set->ifo.bytes, &set->ifo.bytes, &disc.vmg.bytes, &disc.vmg.bytes};
        input.paths = {vts.file(), vts.file(), vmgPath, vmgPath};
        const InformationPlan information = planInformation(order, input, set->number);
        const ButtonPlan buttons =
            planButtons(order, vts, ifo::CheckedBytes(disc.vmg.bytes, vmgPath),
                        titleSetVobs(source, set->number));
        return remapLine(information.commands, buttons.commands);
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
