#include "media/subpicture_units.h"

#include <cstring>

#include "ifo/layout.h"

namespace media {

namespace {

constexpr std::size_t kLargestUnit = 0xFFFF;

std::size_t u16At(const std::uint8_t* p) { return (std::size_t{p[0]} << 8) | p[1]; }

// The bytes a command takes after its code; 0 for an unknown command, which ends the walk.
std::size_t argumentBytes(const std::uint8_t* at, const std::uint8_t* end) {
    switch (*at) {
        case ifo::kForcedStartDisplay:
        case ifo::kStartDisplay:
        case ifo::kStopDisplay:
            return 1;
        case ifo::kSetColour:
        case ifo::kSetContrast:
            return 3;
        case ifo::kSetDisplayArea:
            return 7;
        case ifo::kSetPixelAddresses:
            return 5;
        case ifo::kChangeColourContrast:
            // Its own 16-bit size follows, counting the size bytes.
            return end - at >= 3 ? 1 + u16At(at + 1) : 0;
        default:
            return 0;
    }
}

}  // namespace

bool countSequences(const std::uint8_t* unit, std::size_t size, SubpictureCounts& counts) {
    if (size < 4) return false;
    std::size_t at = u16At(unit + ifo::kSpuFirstSequence);
    // Each sequence follows the one before; the last points at itself.
    for (std::size_t previous = 0; at >= 4 && at + ifo::kSequenceCommands <= size;) {
        if (previous != 0 && at <= previous) return false;
        const std::size_t next = u16At(unit + at + ifo::kSequenceNext);
        const std::uint8_t* command = unit + at + ifo::kSequenceCommands;
        const std::uint8_t* end = unit + (next > at && next <= size ? next : size);
        bool starts = false;
        const bool forced = command < end && *command == ifo::kForcedStartDisplay;
        while (command < end && *command != ifo::kEndOfSequence) {
            if (*command == ifo::kForcedStartDisplay || *command == ifo::kStartDisplay) {
                starts = true;
            }
            const std::size_t bytes = argumentBytes(command, end);
            if (bytes == 0 || bytes > static_cast<std::size_t>(end - command)) return false;
            command += bytes;
        }
        if (command == end) return false;  // no end command inside the unit
        if (starts) {
            ++counts.pictures;
            if (forced) ++counts.forced;
        }
        if (next == at) return true;
        previous = at;
        at = next;
    }
    return false;
}

void SubpictureUnits::add(const std::uint8_t* data, std::size_t size, bool startsUnit) {
    if (startsUnit) {
        if (expected_ != 0) ++counts_.damaged;  // the one before never came whole
        expected_ = 0;
        filled_ = 0;
        if (size < 2) {
            ++counts_.damaged;
            return;
        }
        expected_ = u16At(data + ifo::kSpuSize);
        if (expected_ < 4) {
            ++counts_.damaged;
            expected_ = 0;
            return;
        }
    } else if (expected_ == 0) {
        return;  // the rest of a unit whose start was not seen
    }
    if (!unit_) unit_.reset(new std::uint8_t[kLargestUnit]);
    const std::size_t room = expected_ - filled_;
    // Packets are padded to whole packs, so a unit's last packet may carry bytes beyond it.
    const std::size_t take = size < room ? size : room;
    std::memcpy(unit_.get() + filled_, data, take);
    filled_ += take;
    if (filled_ < expected_) return;
    if (!countSequences(unit_.get(), expected_, counts_)) ++counts_.damaged;
    expected_ = 0;
    filled_ = 0;
}

SubpictureCounts SubpictureUnits::finish() const {
    SubpictureCounts counts = counts_;
    if (expected_ != 0) ++counts.damaged;
    return counts;
}

}  // namespace media
