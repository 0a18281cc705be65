#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/audio_header.h"
#include "media/pes_pack.h"
#include "media/stream_coding.h"
#include "media/subpicture_units.h"

namespace media {

struct AudioTally {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;            // payload, without PES and substream headers
    std::optional<AudioFormat> format;  // from the first whole header found
};

struct SubpictureTally {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    SubpictureUnits units;
};

// Counts the packs of a VOB by stream. Packs are parsed where they lie; only subpicture
// packets are copied, into their stream's one unit buffer.
class VobTally {
  public:
    // One 2048-byte pack; a damaged one is counted and skipped.
    void addPack(const std::uint8_t* pack);

    // Audio stream n of a coding: as DVD-Video numbers them, it shares the number n with
    // the streams of the other codings.
    const AudioTally& audio(StreamCoding coding, int n) const {
        return audio_[static_cast<std::size_t>(coding)][static_cast<std::size_t>(n)];
    }
    const SubpictureTally& subpicture(int n) const {
        return subpictures_[static_cast<std::size_t>(n)];
    }
    std::uint64_t packs() const { return packs_; }
    std::uint64_t damagedPacks() const { return damaged_; }

  private:
    void countPacket(const PesPacket& packet);

    std::array<std::array<AudioTally, kVobAudioStreams>, kStreamCodings> audio_{};
    std::array<SubpictureTally, kVobSubpictureStreams> subpictures_{};
    std::uint64_t packs_ = 0;
    std::uint64_t damaged_ = 0;
};

}  // namespace media
