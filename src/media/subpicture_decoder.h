#pragma once

#include <cstdint>
#include <optional>

#include "media/picture.h"
#include "media/title_cells.h"

namespace media {

// A subtitle stream's first picture, and the video frame it is shown over.
struct SubtitleScene {
    PlacedPicture subpicture;
    std::uint64_t pts = 0;             // when it is shown, in 90 kHz ticks
    std::optional<RgbaPicture> frame;  // the video frame at that moment, when asked for
};

// The first picture of listed subtitle stream `stream` in the title from the VOBU nearest
// `startSeconds` on, decoded by libavcodec with the chain's palette and the picture's own
// contrast; with `withFrame`, also the video frame shown at its time. Throws ifo::Error when
// the title has no such stream, or no picture of it from that point on.
SubtitleScene firstSubpicture(const TitleCells& title, ListedStream stream, double startSeconds,
                              bool withFrame, const LogLine& log);

// The frame the scene's picture is shown on: the decoded frame's size, the attributes' when
// none decoded. Throws ifo::Error when the picture lies wholly outside it: nothing would show.
FrameSize sceneFrame(const TitleCells& title, const SubtitleScene& scene, ListedStream stream);

}  // namespace media
