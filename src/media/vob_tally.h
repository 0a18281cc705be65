#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/audio_header.h"
#include "media/pes_pack.h"
#include "media/subpicture_units.h"

namespace media {

// The audio substreams as DVD-Video numbers them: stream n of each coding (AC-3 0x80 + n,
// DTS 0x88 + n, LPCM 0xA0 + n, MPEG 0xC0 + n) shares the number n with the others.
enum class AudioFamily { kAc3, kDts, kLpcm, kMpeg };
constexpr int kAudioFamilies = 4;
constexpr int kVobAudioStreams = 8;
constexpr int kVobSubpictureStreams = 32;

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

    const AudioTally& audio(AudioFamily family, int n) const {
        return audio_[static_cast<std::size_t>(family)][static_cast<std::size_t>(n)];
    }
    const SubpictureTally& subpicture(int n) const {
        return subpictures_[static_cast<std::size_t>(n)];
    }
    std::uint64_t packs() const { return packs_; }
    std::uint64_t damagedPacks() const { return damaged_; }

  private:
    void countPacket(const PesPacket& packet);

    std::array<std::array<AudioTally, kVobAudioStreams>, kAudioFamilies> audio_{};
    std::array<SubpictureTally, kVobSubpictureStreams> subpictures_{};
    std::uint64_t packs_ = 0;
    std::uint64_t damaged_ = 0;
};

}  // namespace media
