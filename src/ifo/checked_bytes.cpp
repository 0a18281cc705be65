/*
 * Checks each read against the held bytes and the position limit, and assembles big-endian numbers
 * from them.
 */
#include "ifo/checked_bytes.h"

#include "ifo/error.h"

namespace ifo {

void CheckedBytes::checkInside(std::uint64_t position, std::uint64_t count) const {
    const std::uint64_t end = position + count;
    // end < position catches a sum that wrapped past 2^64.
    if (end < position || end > bytes_.size() || end > kPositionLimit) {
        throw Error(kPointsOutside, file_);
    }
}

std::uint64_t CheckedBytes::number(std::uint64_t position, int count) const {
    checkInside(position, static_cast<std::uint64_t>(count));
    std::uint64_t value = 0;
    // For example, bytes 0x12 0x34 give 0x1234.
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[position + i];
    return value;
}

}  // namespace ifo
