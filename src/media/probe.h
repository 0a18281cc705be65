#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ifo/checked_bytes.h"
#include "ifo/subpicture_fields.h"
#include "media/audio_header.h"
#include "media/vob_tally.h"

namespace media {

// An audio stream of the VOBs, or a declared one that has no packets there.
struct ProbedAudio {
    int vobStream = 0;
    StreamCoding family = StreamCoding::kAc3;  // as its stream id tells
    std::optional<int> declaredAs;             // the stream number whose chain entry plays it
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::optional<AudioCoding> coding;      // from the headers, else from the substream id
    std::optional<AudioFormat> format;      // from the headers
    std::optional<bool> matchesAttributes;  // none when undeclared or nothing to compare
};

struct ProbedSubtitle {
    int vobStream = 0;
    std::optional<int> declaredAs;
    // The fields of its stream's control entry that name it; empty when undeclared.
    std::vector<ifo::SubpictureField> fields;
    std::uint64_t packets = 0;
    std::uint64_t pictures = 0;
    std::uint64_t forcedPictures = 0;
};

// What stream k of the title set (its list) finds in the VOBs.
struct ProbedList {
    bool inVob = false;  // some stream it plays has packets
    int entry = -1;      // the index of its entry in `audio` or `subtitles`, -1 for none
    // A subtitle's entries of every stream it shows (16:9: wide, letterbox, pan-scan), each
    // once, the shown one (`entry`) first.
    std::vector<int> entries;
};

struct ProbeResult {
    std::vector<ProbedAudio> audio;  // by VOB stream, then coding
    std::vector<ProbedSubtitle> subtitles;
    std::array<ProbedList, kVobAudioStreams> audioLists{};
    std::array<ProbedList, kVobSubpictureStreams> subtitleLists{};
    // The highest declared stream number whose stream has packets.
    int suggestedCount = 0;
    int suggestedSubtitleCount = 0;
    std::uint64_t bytesRead = 0;
    std::uint64_t damagedPacks = 0;
};

// Told the bytes read so far and in all after every read; returning false stops the probe.
using ProbeProgress = std::function<bool(std::uint64_t read, std::uint64_t total)>;

// Reads the title VOBs of title set `titleSet` of the disc at `disc` (folder or image) and
// matches what they hold against the title set's information file `vts`. Writes nothing.
// None when `progress` stopped it. Throws ifo::Error when the VOBs cannot be read.
std::optional<ProbeResult> probeTitleSet(const std::string& disc, int titleSet,
                                         const ifo::CheckedBytes& vts,
                                         const ProbeProgress& progress);

// The matching on its own: the tally of the VOBs against the information file.
ProbeResult matchStreams(const VobTally& tally, const ifo::CheckedBytes& vts);

}  // namespace media
