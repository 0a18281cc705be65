/*
 * Splits a DVD program stream pack into its PES packets and classifies each one. firstPacket
 * checks the pack header and finds the first packet. parsePacket reads one packet's header,
 * length, PTS and stream, and privateStream1 strips private stream 1's substream header so that
 * payload points at the coded data. forEachPacket drives them in that order.
 */
#include "media/pes_pack.h"

#include <algorithm>

namespace media {

namespace {

constexpr std::uint8_t kPrivateStream1 = 0xBD;
constexpr std::uint8_t kPaddingStream = 0xBE;
constexpr std::uint8_t kPrivateStream2 = 0xBF;

bool startCode(const std::uint8_t* at) { return at[0] == 0 && at[1] == 0 && at[2] == 1; }

std::uint64_t ptsAt(const std::uint8_t* p) {
    // The 33-bit PTS is spread over five bytes, with each byte's marker bit masked or shifted out.
    return (std::uint64_t{p[0] & 0x0Eu} << 29) | (std::uint64_t{p[1]} << 22) |
           (std::uint64_t{p[2] & 0xFEu} << 14) | (std::uint64_t{p[3]} << 7) | (p[4] >> 1);
}

// Private stream 1: the substream id, and what the substream header holds before the data.
void privateStream1(PesPacket& packet) {
    if (packet.size < 1) return;
    const std::uint8_t id = packet.payload[0];
    packet.substream = id;
    std::size_t header = 1;
    if (const std::optional<IdStream> stream = streamOfId(id, true)) {
        packet.vobStream = stream->vobStream;
        if (!stream->audio) {
            packet.kind = PacketKind::kSubpicture;
        } else {
            packet.kind = PacketKind::kAudio;
            packet.coding = *stream->audio;
            // The frame count and first access unit pointer; LPCM's format too.
            header = packet.coding == StreamCoding::kLpcm ? 7 : 4;
        }
    }
    if (header > packet.size) {
        // A packet too short for its substream header is demoted, so no caller reads past it.
        packet.kind = PacketKind::kOther;
        packet.vobStream = -1;
        return;
    }
    packet.substreamHeader = packet.payload + 1;
    packet.substreamHeaderSize = header - 1;
    packet.payload += header;
    packet.size -= header;
}

}  // namespace

bool onlyStuffing(const std::uint8_t* bytes, std::size_t size) {
    return bytes[0] == 0xFF &&
           std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0xFF; });
}

std::size_t firstPacket(const std::uint8_t* pack, std::size_t size) {
    // MPEG-2 pack header: 14 bytes and up to 7 stuffing bytes.
    if (size < 14 || !startCode(pack) || pack[3] != 0xBA || (pack[4] & 0xC0) != 0x40) return 0;
    const std::size_t at = 14 + (pack[13] & 0x07u);
    // 0 cannot be a real start, which is at least 14, so it signals no packet.
    return at < size ? at : 0;
}

std::size_t parsePacket(const std::uint8_t* pack, std::size_t size, std::size_t at,
                        PesPacket& packet) {
    if (at + 6 > size || !startCode(pack + at)) return 0;
    const std::uint8_t id = pack[at + 3];
    // The 16-bit length field counts the bytes after itself, so 6 more give the whole packet.
    const std::size_t length = 6 + ((std::size_t{pack[at + 4]} << 8) | pack[at + 5]);
    if (at + length > size) return 0;
    packet.streamId = id;
    const std::uint8_t* body = pack + at + 6;
    std::size_t bodySize = length - 6;
    if (id == kPaddingStream || id == 0xBB) {
        packet.kind = id == kPaddingStream ? PacketKind::kPadding : PacketKind::kOther;
        return length;
    }
    // Private stream 2 has no MPEG-2 PES header extension, so its body is the payload.
    if (id == kPrivateStream2) {
        packet.kind = PacketKind::kNavigation;
        packet.payload = body;
        packet.size = bodySize;
        return length;
    }
    // The MPEG-2 PES header: two flag bytes and the length of what follows them.
    if (bodySize < 3 || (body[0] & 0xC0) != 0x80) return 0;
    const std::size_t headerSize = 3 + std::size_t{body[2]};
    if (headerSize > bodySize) return 0;
    if ((body[1] & 0x80) && body[2] >= 5) packet.pts = ptsAt(body + 3);
    packet.payload = body + headerSize;
    packet.size = bodySize - headerSize;
    if (id == kPrivateStream1) {
        privateStream1(packet);
    } else if (const std::optional<IdStream> stream = streamOfId(id, false)) {
        packet.kind = PacketKind::kAudio;
        packet.coding = *stream->audio;
        packet.vobStream = stream->vobStream;
    } else if (id == 0xE0) {
        packet.kind = PacketKind::kVideo;
        packet.vobStream = 0;
    }
    return length;
}

}  // namespace media
