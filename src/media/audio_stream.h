#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "media/audio_decoder.h"
#include "media/title_cells.h"

namespace media {

// Takes the next decoded sound; returns false to stop.
using PcmTake = std::function<bool(const std::int16_t* samples, std::size_t frames)>;

// Decodes listed audio stream `stream` of the title from the VOBU nearest `startSeconds` to
// the title's end, or until `take` returns false or `stopped` (checked at every pack) returns
// true. Damaged packs and frames are skipped and counted into `log`. Throws ifo::Error when
// the title has no such stream, or no packet of it from that point on.
void decodeAudio(const TitleCells& title, ListedStream stream, double startSeconds,
                 const PcmTake& take, const std::function<bool()>& stopped, const LogLine& log);

}  // namespace media
