#pragma once

#include <cstdint>
#include <vector>

namespace ifo {

// A file's bytes, or some of them, as read.
using Bytes = std::vector<std::uint8_t>;

// Positions are 32-bit signed on the disc tools' side; anything from here on fails.
constexpr std::uint64_t kPositionLimit = 2147483648ULL;

}  // namespace ifo
