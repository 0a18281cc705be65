#pragma once

#include <optional>
#include <string>

#include "media/picture.h"

namespace media_test {

// A PNG file read by libpng as 8-bit RGBA, whatever its own layout; none unless it is a PNG.
std::optional<media::RgbaPicture> readPng(const std::string& path);

}  // namespace media_test
