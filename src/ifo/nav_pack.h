#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ifo/checked_bytes.h"

namespace ifo {

inline const std::string kNotANavigationPack =
    "Карта VOBU указывает на сектор, который не является навигационным пакетом";

// The positions, within the sector `pack` (a navigation pack as the VOBU address map names
// it), of the 8-byte commands of the buttons its highlight information defines: every
// button of every button group. None when the pack has no highlight information. Throws
// Error(kNotANavigationPack) naming the file when the sector holds no PCI packet.
std::vector<std::uint64_t> buttonCommands(const CheckedBytes& pack);

// Where, within the navigation pack `pack`, DSI's own bytes (kDsiSize of them) begin: after
// the PCI packet, the DSI packet's header and its substream byte. Throws
// Error(kNotANavigationPack) naming the file when the sector holds no DSI packet there.
std::uint64_t dsiStart(const CheckedBytes& pack);

}  // namespace ifo
