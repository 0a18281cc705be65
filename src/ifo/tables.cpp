/*
 * Reads the program chain tables, menu chain tables, command tables and the VMG attribute table of
 * an information file held in CheckedBytes, and returns byte positions within it. A table sector
 * stored in the file is multiplied by kSectorSize to give a byte offset, and chain and unit
 * offsets are added to their table's start. Each chain position found is passed to checkInside
 * through its subpicture control table before it is returned. The chain lists come back in table
 * order, which is also the order longestTitle's index refers to.
 */
#include "ifo/tables.h"

#include <algorithm>

#include "ifo/error.h"
#include "ifo/layout.h"

namespace ifo {

namespace {

const std::string kNotAnInformationFile = "Файл не является информационным файлом DVD: нет метки ";
const std::string kTitleSetNotInTable = "Таблица атрибутов VMG_VTS_ATRT не содержит этого VTS сета";

}  // namespace

std::vector<ProgramChain> programChains(const CheckedBytes& vts) {
    // This turns a sector number into a byte offset: a stored 3 gives 3 * 2048 = 6144. Widening to
    // 64 bits before multiplying keeps a large sector from wrapping in 32 bits.
    const std::uint64_t table = std::uint64_t{vts.u32(kVtsProgramChainTableSector)} * kSectorSize;
    const std::uint16_t count = vts.u16(programChainCount(table));
    std::vector<ProgramChain> chains;
    chains.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Bit 7 of the pointer's first byte marks a title's entry chain. Other chains are kept
        // too, flagged false.
        const bool entry = (vts.u8(chainCategory(table, i)) & kEntryChainFlag) != 0;
        // The pointer holds an offset from the table's start, not from the file's start.
        const std::uint64_t chain = table + vts.u32(chainOffsetPointer(table, i));
        // The chain's header, through the subpicture control table, must lie in the file.
        vts.checkInside(chain, kChainSubpictureControlEnd);
        chains.push_back({chain, entry});
    }
    return chains;
}

// Returns the four raw bytes, including the frame byte's rate bits; longestTitle masks those bits
// out when it compares times.
PlaybackTime playbackTime(const CheckedBytes& vts, const ProgramChain& chain) {
    const std::uint64_t at = chainPlaybackTime(chain.position);
    return {vts.u8(at), vts.u8(at + 1), vts.u8(at + 2), vts.u8(at + 3)};
}

// Pairs each chain's entry flag with its time in table order, so the index that the header-only
// longestTitle returns also indexes programChains(vts).
std::optional<std::size_t> longestTitle(const CheckedBytes& vts) {
    std::vector<ChainTiming> timings;
    for (const ProgramChain& chain : programChains(vts))
        timings.push_back({chain.entry, playbackTime(vts, chain)});
    return longestTitle(timings);
}

std::vector<std::optional<std::uint32_t>> availableControls(const CheckedBytes& vts,
                                                            StreamControl kind, int streams) {
    const bool audio = kind == StreamControl::kAudio;
    // There is one slot per stream, with stream k at index k-1. A slot stays empty when no chain
    // marks that stream available.
    std::vector<std::optional<std::uint32_t>> entries(static_cast<std::size_t>(streams));
    // Every chain's control tables lie in the file: programChains checks them.
    for (const ProgramChain& chain : programChains(vts)) {
        for (int k = 1; k <= streams; ++k) {
            std::optional<std::uint32_t>& found = entries[static_cast<std::size_t>(k - 1)];
            // The first chain in table order that marks a stream available supplies that stream's
            // entry; later chains are not consulted for it.
            if (found) continue;
            // Audio entries are 16 bits and are widened into the 32-bit result; subpicture entries
            // are a full 32 bits.
            const std::uint32_t entry = audio ? vts.u16(chainAudioControl(chain.position, k))
                                              : vts.u32(chainSubpictureControl(chain.position, k));
            if (entry & (audio ? kAudioAvailable : kSubpictureAvailable)) found = entry;
        }
    }
    return entries;
}

std::vector<std::uint64_t> menuProgramChains(const CheckedBytes& vts, std::uint64_t tableSector) {
    std::vector<std::uint64_t> chains;
    const std::uint64_t table = std::uint64_t{vts.u32(tableSector)} * kSectorSize;
    // A stored sector of 0 means the file has no menu table, which gives an empty list.
    if (table == 0) return chains;
    const std::uint16_t units = vts.u16(menuUnitCount(table));
    for (std::uint64_t u = 0; u < units; ++u) {
        const std::uint64_t unit = table + vts.u32(menuUnitOffsetPointer(table, u));
        const std::uint16_t count = vts.u16(programChainCount(unit));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t chain = unit + vts.u32(chainOffsetPointer(unit, i));
            vts.checkInside(chain, kChainSubpictureControlEnd);
            // Language units often share their chains.
            if (std::find(chains.begin(), chains.end(), chain) == chains.end())
                chains.push_back(chain);
        }
    }
    return chains;
}

std::vector<std::uint64_t> menuEntryChains(const CheckedBytes& file, std::uint64_t tableSector,
                                           std::uint8_t menu) {
    std::vector<std::uint64_t> chains;
    const std::uint64_t table = std::uint64_t{file.u32(tableSector)} * kSectorSize;
    if (table == 0) return chains;
    const std::uint16_t units = file.u16(menuUnitCount(table));
    for (std::uint64_t u = 0; u < units; ++u) {
        const std::uint64_t unit = table + file.u32(menuUnitOffsetPointer(table, u));
        const std::uint16_t count = file.u16(programChainCount(unit));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t category = file.u8(chainCategory(unit, i));
            // Only entry chains whose low four bits equal `menu` are kept. A position shared by
            // several language units is listed once.
            if (!(category & kEntryChainFlag) || (category & kMenuKind) != menu) continue;
            const std::uint64_t chain = unit + file.u32(chainOffsetPointer(unit, i));
            file.checkInside(chain, kChainSubpictureControlEnd);
            if (std::find(chains.begin(), chains.end(), chain) == chains.end())
                chains.push_back(chain);
        }
    }
    return chains;
}

std::vector<ChainCommand> chainCommands(const CheckedBytes& file, std::uint64_t chain) {
    std::vector<ChainCommand> commands;
    // An offset of 0 means the chain has no command table; any other offset counts from the
    // chain's start.
    const std::uint16_t offset = file.u16(chainCommandTableOffset(chain));
    if (offset == 0) return commands;
    const std::uint64_t table = chain + offset;
    // Commands lie back to back from byte 8 in the order pre, post, cell, so `at` runs on across
    // the kinds instead of restarting. For example, 2 pre-commands put the first post-command at
    // table + 8 + 16.
    std::uint64_t at = table + kCommandsStart;
    for (const ChainCommand::Kind kind :
         {ChainCommand::kPre, ChainCommand::kPost, ChainCommand::kCell}) {
        const int count = file.u16(commandCounts(table, kind));
        for (int i = 1; i <= count; ++i, at += kCommandSize) {
            file.checkInside(at, kCommandSize);
            // Numbers restart at 1 within each kind, so a command is named by its kind together
            // with i.
            commands.push_back({kind, i, at});
        }
    }
    return commands;
}

std::uint64_t attributeRecord(const CheckedBytes& vmg, int n) {
    const std::uint64_t table = std::uint64_t{vmg.u32(kVmgAttributeTableSector)} * kSectorSize;
    // Title sets are numbered from 1. Any n above the table's count is refused before its search
    // pointer is read; n = 1 reads the pointer at table + 8.
    if (vmg.u16(attributeTableCount(table)) < n) throw Error(kTitleSetNotInTable, vmg.file());
    const std::uint64_t record = table + vmg.u32(attributeSearchPointer(table, n));
    // The record must reach through the mirrored subpicture table: recordMirror(0, 790) is 8 + 790
    // - 256 = 542 bytes.
    vmg.checkInside(record, recordMirror(0, kVtsSubpictureTableEnd));
    return record;
}

void checkIdentifier(const CheckedBytes& file, const std::string& identifier) {
    const Bytes& bytes = file.bytes();
    // Only the first identifier.size() bytes are compared, and a file shorter than the identifier
    // is refused before any comparison. The message ends with the expected identifier.
    if (bytes.size() < identifier.size() ||
        !std::equal(identifier.begin(), identifier.end(), bytes.begin())) {
        throw Error(kNotAnInformationFile + identifier, file.file());
    }
}

}  // namespace ifo
