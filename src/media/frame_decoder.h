#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/picture.h"

namespace media {

// A piece of the MPEG-2 video stream as a PES packet carried it.
struct VideoPiece {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint64_t> pts;
};

// The frame shown at `pts` (90 kHz ticks): the last one decoded from `pieces` (which start
// where a VOBU does, with a sequence header and an I-frame) whose time is not after it, or the
// first frame when all are later. Decoded by libavcodec, turned into RGBA by libswscale at the
// frame's coded size. None when no frame decodes.
std::optional<RgbaPicture> frameAt(const std::vector<VideoPiece>& pieces, std::uint64_t pts);

}  // namespace media
