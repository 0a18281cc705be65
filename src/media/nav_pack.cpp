/*
 * Extracts the VOBU start time from a navigation packet's PCI through libdvdread.
 */
#include "media/nav_pack.h"

#include <dvdread/nav_read.h>

namespace media {

std::optional<std::uint64_t> vobuStartPts(const PesPacket& packet) {
    // The PCI: substream 0, then 979 bytes.
    if (packet.kind != PacketKind::kNavigation || packet.size < 980 || packet.payload[0] != 0x00) {
        return std::nullopt;
    }
    pci_t pci;
    // navRead_PCI takes a non-const pointer; the substream byte is skipped.
    navRead_PCI(&pci, const_cast<std::uint8_t*>(packet.payload + 1));
    const std::uint64_t start = pci.pci_gi.vobu_s_ptm;
    return start;
}

}  // namespace media
