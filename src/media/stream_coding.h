#pragma once

#include <cstdint>
#include <optional>

#include "ifo/layout.h"

namespace media {

// How an audio stream is coded, as its stream id in the VOBs and its attributes tell it.
// MPEG-1 and MPEG-2 audio share their ids; only a stream's headers tell them apart.
enum class StreamCoding { kAc3, kDts, kLpcm, kMpeg };
constexpr int kStreamCodings = 4;
constexpr int kVobAudioStreams = 8;
constexpr int kVobSubpictureStreams = 32;

// A stream of the VOBs as its id names it: audio of a coding, or (no coding) subpictures, and
// its number among the streams of that kind.
struct IdStream {
    std::optional<StreamCoding> audio;
    int vobStream = 0;
};

// How DVD-Video assigns the ids: subpictures, AC-3, DTS and LPCM as substreams of private
// stream 1, MPEG audio by PES stream ids of its own.
struct StreamIdRange {
    std::uint8_t first;
    int count;
    bool substream;  // a substream id of private stream 1, else a PES stream id
    std::optional<StreamCoding> audio;
};
inline constexpr StreamIdRange kStreamIdRanges[] = {
    {0x20, kVobSubpictureStreams, true, std::nullopt},
    {0x80, kVobAudioStreams, true, StreamCoding::kAc3},
    {0x88, kVobAudioStreams, true, StreamCoding::kDts},
    {0xA0, kVobAudioStreams, true, StreamCoding::kLpcm},
    {0xC0, kVobAudioStreams, false, StreamCoding::kMpeg},
};

// The stream a PES stream id (`substream` false) or a private stream 1 substream id names;
// none for the ids that name no audio or subpicture stream.
constexpr std::optional<IdStream> streamOfId(std::uint8_t id, bool substream) {
    for (const StreamIdRange& range : kStreamIdRanges) {
        if (range.substream == substream && id >= range.first && id - range.first < range.count) {
            return IdStream{range.audio, id - range.first};
        }
    }
    return std::nullopt;
}

// The id (PES stream id or substream id) that carries `stream`.
constexpr int idOfStream(const IdStream& stream) {
    for (const StreamIdRange& range : kStreamIdRanges) {
        if (range.audio == stream.audio) return range.first + stream.vobStream;
    }
    return -1;
}

// The coding of an audio attribute entry's coding mode; none for the modes DVD-Video leaves
// unassigned.
constexpr std::optional<StreamCoding> codingOfMode(int mode) {
    switch (mode) {
        case ifo::kAudioModeAc3:
            return StreamCoding::kAc3;
        case ifo::kAudioModeMpeg1:
        case ifo::kAudioModeMpeg2:
            return StreamCoding::kMpeg;
        case ifo::kAudioModeLpcm:
            return StreamCoding::kLpcm;
        case ifo::kAudioModeDts:
            return StreamCoding::kDts;
        default:
            return std::nullopt;
    }
}

// "AC-3", "DTS", "LPCM", "MPEG".
constexpr const char* codingText(StreamCoding coding) {
    constexpr const char* kTexts[] = {"AC-3", "DTS", "LPCM", "MPEG"};
    return kTexts[static_cast<int>(coding)];
}

}  // namespace media
