#pragma once

#include <cstdint>
#include <optional>

#include "media/pes_pack.h"

namespace media {

// The presentation time at which a VOBU's video starts (its PCI's VOBU_S_PTM, 90 kHz ticks),
// from the PCI packet of its navigation pack; none for any other packet.
std::optional<std::uint64_t> vobuStartPts(const PesPacket& packet);

}  // namespace media
