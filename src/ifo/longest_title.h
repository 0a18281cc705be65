#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "ifo/layout.h"

// Header only: the media room's decoding objects, which link no editing core, need it too.
namespace ifo {

// A chain's playback time as stored: hours, minutes and seconds, two BCD digits each, then the
// frame byte (the frame rate in bits 7-6, two BCD digits of frames below).
struct PlaybackTime {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
};

// What the choice of a title set's longest title looks at in each of its chains.
struct ChainTiming {
    bool entry = false;
    PlaybackTime time;
};

// The title set's longest title, which the scan times the title set by and the samples are
// taken from: of the entry chains, the one that plays longest by hours, minutes, seconds, then
// frames; the first of equals. Its index in `chains` (the table's order); none without entry
// chains.
inline std::optional<std::size_t> longestTitle(const std::vector<ChainTiming>& chains) {
    // BCD bytes compare as the times they stand for; the rate's bits are no part of the time.
    const auto played = [](const PlaybackTime& t) {
        return std::make_tuple(t.hours, t.minutes, t.seconds, t.frames & kPlaybackFramesMask);
    };
    std::optional<std::size_t> longest;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (!chains[i].entry) continue;
        if (!longest || played(chains[i].time) > played(chains[*longest].time)) longest = i;
    }
    return longest;
}

}  // namespace ifo
