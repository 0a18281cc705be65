#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media/stream_coding.h"

namespace media {

// The sector of a VOB: one MPEG-2 program stream pack.
constexpr std::size_t kPackSize = 2048;

// What a PES packet carries, as DVD-Video assigns its stream and substream ids.
enum class PacketKind {
    kNavigation,  // private stream 2: PCI and DSI
    kVideo,       // 0xE0
    kAudio,       // of the coding and number its id tells (media/stream_coding.h)
    kSubpicture,  // private stream 1, substream 0x20 … 0x3F
    kPadding,
    kOther,
};

// One PES packet of a pack, its payload without the PES header and, for private stream 1,
// without the substream header (the substream id, and for audio the frame count and first
// access unit pointer, and for LPCM its three bytes of format too).
struct PesPacket {
    PacketKind kind = PacketKind::kOther;
    std::uint8_t streamId = 0;
    int substream = -1;  // private stream 1's substream id; -1 for other streams
    int vobStream = -1;  // audio 0 … 7, subpicture 0 … 31, video 0; -1 for the rest
    StreamCoding coding = StreamCoding::kAc3;  // of audio
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
    // The substream header's bytes after the id (audio: frames, first access unit, LPCM
    // format), so that their formats can be read; empty for other streams.
    const std::uint8_t* substreamHeader = nullptr;
    std::size_t substreamHeaderSize = 0;
    std::optional<std::uint64_t> pts;  // in 90 kHz ticks
};

// Calls `visit(const PesPacket&)` for every PES packet of the pack in order. Returns false,
// having visited the packets before the fault, when the pack is not a sound MPEG-2 pack (no
// pack start code, a length reaching past the pack, a header longer than its packet): such a
// pack is to be counted as damaged and skipped, never trusted. 0xFF stuffing may end a pack.
template <typename Visit>
bool forEachPacket(const std::uint8_t* pack, std::size_t size, Visit&& visit);

// The packet at `at` of a pack: its length in the pack (0 when damaged) and what it is.
std::size_t parsePacket(const std::uint8_t* pack, std::size_t size, std::size_t at,
                        PesPacket& packet);
// Where the first packet of a pack starts, after the pack header; 0 when it is no pack.
std::size_t firstPacket(const std::uint8_t* pack, std::size_t size);

// Whether the bytes are all 0xFF.
bool onlyStuffing(const std::uint8_t* bytes, std::size_t size);

template <typename Visit>
bool forEachPacket(const std::uint8_t* pack, std::size_t size, Visit&& visit) {
    std::size_t at = firstPacket(pack, size);
    if (at == 0) return false;
    while (at + 6 <= size) {
        // Some muxers fill a pack's end with stuffing bytes instead of a padding packet; only
        // stuffing to the very end is taken for it.
        if (onlyStuffing(pack + at, size - at)) return true;
        PesPacket packet;
        const std::size_t length = parsePacket(pack, size, at, packet);
        if (length == 0) return false;
        if (packet.kind != PacketKind::kPadding) visit(static_cast<const PesPacket&>(packet));
        at += length;
    }
    return true;
}

}  // namespace media
