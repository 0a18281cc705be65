// The probe's parsing of VOB packs: the input, cut into 2048-byte packs (the last filled with
// zeros), goes through the tally as the probe's reading hands it packs. Checked by the
// sanitizers: no read outside a pack or a unit, whatever the bytes; and the tally's counts
// stay within what the input could hold.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/pes_pack.h"
#include "media/vob_tally.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tally = std::make_unique<media::VobTally>();
    // Each pack in a buffer of its own size, so that a read past it is caught.
    for (std::size_t at = 0; at < size; at += media::kPackSize) {
        const std::size_t take = size - at < media::kPackSize ? size - at : media::kPackSize;
        auto pack = std::make_unique<std::uint8_t[]>(media::kPackSize);
        std::memcpy(pack.get(), data + at, take);
        tally->addPack(pack.get());
    }
    std::uint64_t packets = 0;
    for (int n = 0; n < media::kVobSubpictureStreams; ++n) {
        packets += tally->subpicture(n).packets;
        const media::SubpictureCounts counts = tally->subpicture(n).units.finish();
        if (counts.forced > counts.pictures) std::abort();
    }
    for (int f = 0; f < media::kStreamCodings; ++f) {
        for (int n = 0; n < media::kVobAudioStreams; ++n) {
            packets += tally->audio(static_cast<media::StreamCoding>(f), n).packets;
        }
    }
    // A packet takes at least its 6-byte header.
    if (packets > tally->packs() * (media::kPackSize / 6)) std::abort();
    return 0;
}
