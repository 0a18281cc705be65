#include "media/vob_tally.h"

#include "media/pes_pack.h"

namespace media {

namespace {

constexpr std::uint8_t kVideoStream = 0xE0;

std::optional<AudioFormat> readFormat(StreamCoding coding, const PesPacket& packet) {
    switch (coding) {
        case StreamCoding::kAc3:
            return ac3Format(packet.payload, packet.size);
        case StreamCoding::kDts:
            return dtsFormat(packet.payload, packet.size);
        case StreamCoding::kLpcm:
            return lpcmFormat(packet.substreamHeader, packet.substreamHeaderSize);
        case StreamCoding::kMpeg:
            return mpegAudioFormat(packet.payload, packet.size);
    }
    return std::nullopt;
}

}  // namespace

void VobTally::addPack(const std::uint8_t* pack) {
    ++packs_;
    // Most packs hold one video packet that fills them, of which nothing is counted: its
    // start code, length and PES header are checked where they lie.
    const std::size_t first = firstPacket(pack, kPackSize);
    if (first != 0 && first + 9 <= kPackSize) {
        const std::uint8_t* p = pack + first;
        const std::size_t length = 6 + ((std::size_t{p[4]} << 8) | p[5]);
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == kVideoStream &&
            first + length == kPackSize && (p[6] & 0xC0) == 0x80 && 9u + p[8] <= length) {
            return;
        }
    }
    // A pack is trusted whole or not at all: it is walked once to check it, so that none of a
    // damaged pack's packets count.
    if (!forEachPacket(pack, kPackSize, [](const PesPacket&) {})) {
        ++damaged_;
        return;
    }
    forEachPacket(pack, kPackSize, [this](const PesPacket& p) { countPacket(p); });
}

void VobTally::countPacket(const PesPacket& packet) {
    if (packet.kind == PacketKind::kSubpicture) {
        SubpictureTally& tally = subpictures_[static_cast<std::size_t>(packet.vobStream)];
        ++tally.packets;
        tally.bytes += packet.size;
        tally.units.add(packet.payload, packet.size, packet.pts.has_value());
        return;
    }
    if (packet.kind != PacketKind::kAudio) return;
    AudioTally& tally =
        audio_[static_cast<std::size_t>(packet.coding)][static_cast<std::size_t>(packet.vobStream)];
    ++tally.packets;
    tally.bytes += packet.size;
    if (!tally.format) tally.format = readFormat(packet.coding, packet);
}

}  // namespace media
