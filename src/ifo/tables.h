#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ifo/checked_bytes.h"
#include "ifo/longest_title.h"

namespace ifo {

// The tables of an information file, found by following the format's pointers; every
// pointer is checked against the file before it is used.

struct ProgramChain {
    std::uint64_t position;  // from the start of the file
    bool entry;              // a title's entry chain
};

// Every chain of the title set's program chain table, in the table's order.
std::vector<ProgramChain> programChains(const CheckedBytes& vts);

// A chain's playback time as it stores it.
PlaybackTime playbackTime(const CheckedBytes& vts, const ProgramChain& chain);
// The title set's longest title (longestTitle), by its own table.
std::optional<std::size_t> longestTitle(const CheckedBytes& vts);

// A title chain's stream control tables: which stream of the VOBs it plays for each audio
// (chainAudioControl) and subpicture (chainSubpictureControl) stream number.
enum class StreamControl { kAudio, kSubpicture };
// For each stream number 1 … streams, the control entry (an audio entry in the low 16 bits) of
// the first chain in the title set's table that marks the stream available; none where no
// chain does.
std::vector<std::optional<std::uint32_t>> availableControls(const CheckedBytes& vts,
                                                            StreamControl kind, int streams);

// Every chain of the menu language units (VTSM_PGCI_UT of a title set, VMGM_PGCI_UT of the
// Video Manager) whose sector lies at `tableSector`, each once, in the units' order; none
// when there are no menus.
std::vector<std::uint64_t> menuProgramChains(const CheckedBytes& file, std::uint64_t tableSector);

// The entry chains of menu `menu` (kTitleMenu, kRootMenu …) in those units, each once.
std::vector<std::uint64_t> menuEntryChains(const CheckedBytes& file, std::uint64_t tableSector,
                                           std::uint8_t menu);

// A command of a chain's command table.
struct ChainCommand {
    enum Kind { kPre = 0, kPost = 1, kCell = 2 };
    Kind kind;
    int index;               // 1 … within its kind
    std::uint64_t position;  // of its 8 bytes, from the start of the file
};
// The pre-, post- and cell commands of the chain at `chain`, each checked to lie in the file.
std::vector<ChainCommand> chainCommands(const CheckedBytes& file, std::uint64_t chain);

// Where title set n's attribute record begins in video_ts.ifo. Refused when the table does
// not cover title set n.
std::uint64_t attributeRecord(const CheckedBytes& vmg, int n);

// Throws unless the file begins with `identifier`.
void checkIdentifier(const CheckedBytes& file, const std::string& identifier);

}  // namespace ifo
