#include "plan/stream_commands.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "editing/refusal_codes.h"
#include "ifo/error.h"
#include "ifo/layout.h"
#include "ifo/nav_pack.h"
#include "ifo/tables.h"
#include "txn/refusal.h"

namespace plan {

namespace {

using editing::TitleSetVobs;
using editing::VobFile;
using editing::WriteFile;
using ifo::RemappedCommand;

// A command of the disc that may name a stream, and where it lies.
struct FoundCommand {
    ifo::Command bytes;
    std::string place;  // as the refusal names it
    std::string file;   // the path messages name
    bool videoManager = false;
    bool start = false;  // runs on every way into the title
    // A chain's command: in `own` (and its backup) at `position`; a button's: in VOB `vob`.
    bool button = false;
    WriteFile own = editing::kTitleSet;
    std::uint64_t position = 0;
    std::string vob;
};

ifo::Command commandAt(const ifo::Bytes& bytes, std::uint64_t at) {
    ifo::Command command;
    std::copy_n(bytes.begin() + static_cast<long>(at), command.size(), command.begin());
    return command;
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

// The map's navigation packs, VOBs `files` (none: not on the disc, refused if the map names a
// pack), and the buttons' commands in them.
void findButtons(const ifo::CheckedBytes& ifoFile, std::uint64_t mapSector,
                 const std::vector<const VobFile*>& files, const std::string& missing,
                 bool videoManager, std::vector<FoundCommand>& found) {
    const std::uint64_t map = std::uint64_t{ifoFile.u32(mapSector)} * ifo::kSectorSize;
    if (map == 0) return;
    const std::uint64_t lastByte = ifoFile.u32(ifo::vobuMapLastByte(map));
    ifoFile.checkInside(map, lastByte + 1);
    const std::uint64_t entries = lastByte < 4 ? 0 : (lastByte + 1 - 4) / 4;
    if (entries > 0 && files.empty())
        throw txn::WriteRefused(editing::code::kReorderVob, editing::kRefuseReorderVob + missing,
                                ifoFile.file());
    const VobSectors vobs(files);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const VobSectors::Pack pack =
            vobs.read(ifoFile.u32(ifo::vobuMapEntry(map, i)), ifoFile.file());
        const ifo::CheckedBytes bytes(pack.bytes, pack.file->path);
        int button = 0;
        for (const std::uint64_t at : ifo::buttonCommands(bytes)) {
            ++button;
            FoundCommand command;
            command.bytes = commandAt(pack.bytes, at);
            command.place = pack.file->name + ", сектор " +
                            std::to_string(pack.position / ifo::kSectorSize) + ", кнопка " +
                            std::to_string(button);
            command.file = pack.file->path;
            command.videoManager = videoManager;
            command.button = true;
            command.position = pack.position + at;
            command.vob = pack.file->name;
            found.push_back(std::move(command));
        }
    }
}

void findAllButtons(const ifo::CheckedBytes& vts, const ifo::CheckedBytes& vmg,
                    const TitleSetVobs& vobs, std::vector<FoundCommand>& found) {
    const auto one = [](const std::optional<VobFile>& vob) {
        return vob ? std::vector<const VobFile*>{&*vob} : std::vector<const VobFile*>{};
    };
    std::vector<const VobFile*> titles;
    for (const VobFile& file : vobs.titles) titles.push_back(&file);
    findButtons(vmg, ifo::kVmgMenuVobuMapSector, one(vobs.videoManager), "VOB меню диска", true,
                found);
    findButtons(vts, ifo::kVtsMenuVobuMapSector, one(vobs.menu), "VOB меню", false, found);
    findButtons(vts, ifo::kVtsTitleVobuMapSector, titles, "VOB фильма", false, found);
}

// The chains' commands, each once: the title set's title and menu chains, then the Video
// Manager's first-play and menu chains. A backup must hold each where its file does.
void findChainCommands(const editing::WriteInput& input, std::vector<FoundCommand>& found) {
    const auto file = [&](WriteFile which) {
        return ifo::CheckedBytes(*input.contents[which], input.paths[which]);
    };
    struct Chain {
        std::uint64_t position;
        std::string place;
        bool start;  // its pre-commands run on the way into the title
        bool videoManager;
    };
    const ifo::CheckedBytes vts = file(editing::kTitleSet);
    const ifo::CheckedBytes vmg = file(editing::kVmg);
    std::vector<Chain> chains;
    const std::vector<ifo::ProgramChain> titles = ifo::programChains(vts);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        chains.push_back(
            {titles[i].position, "PGC фильма " + std::to_string(i + 1), titles[i].entry, false});
    }
    // The root menu's and the disc's title menu's entry chains lie on the way a player goes
    // when nothing is pressed.
    const auto entered = [](const std::vector<std::uint64_t>& entries, std::uint64_t chain) {
        return std::find(entries.begin(), entries.end(), chain) != entries.end();
    };
    const std::vector<std::uint64_t> menus =
        ifo::menuProgramChains(vts, ifo::kVtsMenuChainTableSector);
    const std::vector<std::uint64_t> roots =
        ifo::menuEntryChains(vts, ifo::kVtsMenuChainTableSector, ifo::kRootMenu);
    for (std::size_t i = 0; i < menus.size(); ++i) {
        chains.push_back(
            {menus[i], "PGC меню " + std::to_string(i + 1), entered(roots, menus[i]), false});
    }
    if (const std::uint32_t firstPlay = vmg.u32(ifo::kVmgFirstPlayChain); firstPlay != 0) {
        vmg.checkInside(firstPlay, ifo::kChainSubpictureControlEnd);
        chains.push_back({firstPlay, "PGC первого воспроизведения", true, true});
    }
    const std::vector<std::uint64_t> discMenus =
        ifo::menuProgramChains(vmg, ifo::kVmgMenuChainTableSector);
    const std::vector<std::uint64_t> titleMenus =
        ifo::menuEntryChains(vmg, ifo::kVmgMenuChainTableSector, ifo::kTitleMenu);
    for (std::size_t i = 0; i < discMenus.size(); ++i) {
        chains.push_back({discMenus[i], "PGC меню диска " + std::to_string(i + 1),
                          entered(titleMenus, discMenus[i]), true});
    }
    // Chains may share a command table; each command is taken once.
    std::set<std::pair<WriteFile, std::uint64_t>> seen;
    for (const Chain& chain : chains) {
        const WriteFile own = chain.videoManager ? editing::kVmg : editing::kTitleSet;
        const WriteFile backup =
            chain.videoManager ? editing::kVmgBackup : editing::kTitleSetBackup;
        const ifo::CheckedBytes bytes = file(own);
        // Until a command that may leave the pre-commands or skip some, each runs.
        bool onEveryWay = chain.start;
        for (const ifo::ChainCommand& command : ifo::chainCommands(bytes, chain.position)) {
            if (command.kind != ifo::ChainCommand::kPre) onEveryWay = false;
            bytes.checkInside(command.position, ifo::kCommandSize);
            FoundCommand found1;
            found1.bytes = commandAt(bytes.bytes(), command.position);
            found1.start = onEveryWay;
            if (ifo::decodeCommand(found1.bytes).transfers) onEveryWay = false;
            if (!seen.insert({own, command.position}).second) continue;
            found1.place = commandPlace(chain.place, command);
            found1.file = bytes.file();
            found1.videoManager = chain.videoManager;
            found1.own = own;
            found1.position = command.position;
            if (input.contents[backup]) {
                // The backup's command is found where the file's is; a backup laid out
                // otherwise there is not guessed at.
                const ifo::CheckedBytes copy = file(backup);
                copy.checkInside(command.position, ifo::kCommandSize);
                if (commandAt(copy.bytes(), command.position) != found1.bytes)
                    throw txn::WriteRefused(editing::code::kReorderBackup,
                                            editing::kRefuseBackupCommands, copy.file());
            }
            found.push_back(std::move(found1));
        }
    }
}

// "причина: место, место; причина: место … и ещё N", the first file the error's.
[[noreturn]] void refuse(const std::vector<std::pair<const FoundCommand*, std::string>>& refused,
                         const std::string& lead = editing::kRefuseReorder,
                         const ifo::ErrorCode& code = editing::code::kReorder) {
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<std::string>> places;
    for (std::size_t i = 0; i < refused.size() && i < static_cast<std::size_t>(kNamedRefusals);
         ++i) {
        const std::string& reason = refused[i].second;
        if (!places.count(reason)) reasons.push_back(reason);
        places[reason].push_back(refused[i].first->place);
    }
    std::string text = lead;
    for (std::size_t r = 0; r < reasons.size(); ++r) {
        if (r > 0) text += "; ";
        text += reasons[r] + ": ";
        const std::vector<std::string>& at = places[reasons[r]];
        for (std::size_t p = 0; p < at.size(); ++p) text += (p > 0 ? ", " : "") + at[p];
    }
    if (refused.size() > static_cast<std::size_t>(kNamedRefusals))
        text += " и ещё " + std::to_string(refused.size() - kNamedRefusals);
    throw txn::WriteRefused(code, text, refused.front().first->file);
}

bool subpictureKind(const ifo::RegisterKinds& registers, int reg) {
    return reg == ifo::kSubpictureSystemRegister ||
           (reg < ifo::kSystem &&
            registers[static_cast<std::size_t>(reg)] == ifo::RegisterKind::kSubpicture);
}

// The subpicture values with the display flag on that the title's start selects and that
// hiding the start's subtitle edits: the numbers of unconditional SetSTNs and of constants
// stored into subpicture registers on every way into the title. Refuses, naming the commands,
// a start selection through a register no start command stores a number into (while some
// command of the disc turns the flag on), and, when something is edited, a comparison that
// could tell the edited values from the old ones.
std::vector<int> hiddenStartValues(const std::vector<FoundCommand>& found,
                                   const ifo::RegisterKinds& registers) {
    using ifo::kSubpictureDisplay;
    std::vector<int> edited;
    std::set<int> stored;  // the registers a start command stores a number into
    bool shownSomewhere = false;
    std::vector<std::pair<const FoundCommand*, int>> selecting;  // at the start, from registers
    for (const FoundCommand& command : found) {
        const ifo::DecodedCommand d = ifo::decodeCommand(command.bytes);
        if (const auto selected = ifo::subpictureSelection(command.bytes)) {
            if (!selected->immediate) {
                if (command.start) selecting.push_back({&command, selected->value});
            } else if (selected->value & kSubpictureDisplay) {
                shownSomewhere = true;
                if (command.start && !d.compare) edited.push_back(selected->value);
            }
        }
        if (!d.set || !d.set->source.immediate || !subpictureKind(registers, d.set->target))
            continue;
        const int value = ifo::immediateOf(command.bytes, d.set->source);
        const bool move = d.set->operation == ifo::kSetMove;
        shownSomewhere |= (move || d.set->operation == ifo::kSetOr) && (value & kSubpictureDisplay);
        if (command.start && !d.set->guarded && move) {
            stored.insert(d.set->target);
            if (value & kSubpictureDisplay) edited.push_back(value);
        }
    }
    std::vector<std::pair<const FoundCommand*, std::string>> refused;
    for (const auto& [command, reg] : selecting) {
        if (shownSomewhere && !stored.count(reg))
            refused.push_back({command, editing::kHiddenStartUnfollowed});
    }
    if (!edited.empty()) {
        for (const FoundCommand& command : found) {
            const ifo::DecodedCommand d = ifo::decodeCommand(command.bytes);
            if (!d.compare) continue;
            const int left = ifo::registerOf(command.bytes, d.compare->left);
            if (!d.compare->right.immediate) {
                const int right = ifo::registerOf(command.bytes, d.compare->right);
                if (subpictureKind(registers, left) || subpictureKind(registers, right))
                    refused.push_back({&command, editing::kHiddenStartCompared});
                continue;
            }
            if (!subpictureKind(registers, left)) continue;
            const int value = ifo::immediateOf(command.bytes, d.compare->right);
            for (const int before : edited) {
                if (value == before || value == (before & ~kSubpictureDisplay)) {
                    refused.push_back({&command, editing::kHiddenStartCompared});
                    break;
                }
            }
        }
    }
    if (!refused.empty())
        refuse(refused, editing::kRefuseHiddenStart, editing::code::kReorderIndirect);
    return edited;
}

}  // namespace

CommandPlan planStreamCommands(const editing::StreamOrder& wanted, const editing::WriteInput& input,
                               const TitleSetVobs& vobs) {
    CommandPlan plan;
    if (!wanted.any()) return plan;
    const ifo::CheckedBytes vts(*input.contents[editing::kTitleSet],
                                input.paths[editing::kTitleSet]);
    const ifo::CheckedBytes vmg(*input.contents[editing::kVmg], input.paths[editing::kVmg]);
    std::vector<FoundCommand> found;
    findChainCommands(input, found);
    findAllButtons(vts, vmg, vobs, found);

    std::vector<ifo::Command> program;
    for (const FoundCommand& command : found) program.push_back(command.bytes);
    const ifo::RegisterKinds registers = ifo::streamRegisters(program);
    // A start that already shows no subtitle needs no hiding, nor the checks of it.
    editing::StreamOrder order = wanted;
    if (order.subpictureHidden && hiddenStartValues(found, registers).empty())
        order.subpictureHidden = false;
    if (!order.any()) return plan;
    const ifo::StreamRenumbering renumbering = order.renumbering();
    // On a disc of several title sets, the Video Manager's selections may concern any of them.
    const bool soleTitleSet = vmg.u16(ifo::kVmgTitleSetCount) == 1;

    std::vector<std::pair<const FoundCommand*, std::string>> refused;
    for (const FoundCommand& command : found) {
        const ifo::StartSelection start{command.start && order.audioDefault,
                                        command.start && order.subpictureDefault,
                                        command.start && order.subpictureHidden};
        RemappedCommand remapped =
            ifo::remapStreamCommand(command.bytes, renumbering, registers, start);
        if (command.videoManager && !soleTitleSet && remapped.kind == RemappedCommand::kRemapped) {
            remapped.kind = RemappedCommand::kRefused;
            remapped.reason = editing::kVmgSelectsStreams;
        }
        if (remapped.kind == RemappedCommand::kRefused) {
            refused.push_back({&command, remapped.reason});
            continue;
        }
        if (remapped.kind != RemappedCommand::kRemapped) continue;
        const ifo::Bytes bytes(remapped.bytes.begin(), remapped.bytes.end());
        if (command.button) {
            plan.buttons.push_back({command.vob, command.position, bytes});
            ++plan.buttonCommands;
            continue;
        }
        const WriteFile backup =
            command.own == editing::kVmg ? editing::kVmgBackup : editing::kTitleSetBackup;
        plan.information.push_back({command.own, command.position, bytes});
        if (input.contents[backup]) plan.information.push_back({backup, command.position, bytes});
        ++plan.programCommands;
    }
    if (!refused.empty()) {
        const bool onlyHidden = order.audioFrom.empty() && order.subpictureFrom.empty();
        if (onlyHidden)
            refuse(refused, editing::kRefuseHiddenStart, editing::code::kReorderIndirect);
        refuse(refused);
    }
    return plan;
}

}  // namespace plan
