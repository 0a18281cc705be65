#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/picture.h"

namespace media {

// 48 kHz stereo 16-bit PCM as a RIFF WAVE file's bytes.
std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples);
// An RGBA picture as a PNG file's bytes (8 bits a channel, no interlace).
std::vector<std::uint8_t> pngBytes(const RgbaPicture& picture);

// Writes `bytes` to `path` whole or not at all: into a temporary name beside it, renamed over
// `path` once complete. Throws ifo::Error naming `path`.
void writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace media
