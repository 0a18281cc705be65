#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace media {

// What a subpicture stream's units hold.
struct SubpictureCounts {
    std::uint64_t pictures = 0;  // display control sequences that start a display
    std::uint64_t forced = 0;    // of them, those whose first command is the forced start
    std::uint64_t damaged = 0;   // units cut short or whose sequences lead outside them
};

// Joins a subpicture stream's packets into units by the unit's 2-byte size and walks each
// whole unit's display control sequences. A unit begins in a packet that has a PTS; one
// buffer of the largest unit's size is made for a stream at its first unit, so packets cost
// no allocation.
class SubpictureUnits {
  public:
    void add(const std::uint8_t* data, std::size_t size, bool startsUnit);
    // A unit still being joined when the stream ends counts as damaged.
    SubpictureCounts finish() const;

  private:
    std::unique_ptr<std::uint8_t[]> unit_;
    std::size_t filled_ = 0;
    std::size_t expected_ = 0;  // 0 while waiting for a unit's start
    SubpictureCounts counts_;
};

// Counts one unit's display control sequences into `counts`; false when the unit is damaged.
bool countSequences(const std::uint8_t* unit, std::size_t size, SubpictureCounts& counts);

}  // namespace media
