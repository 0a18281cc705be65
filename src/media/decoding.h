#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/picture.h"
#include "media/playback.h"
#include "media/title_cells.h"

namespace media {

// A playback running in the decoding module; destroying it stops it and waits for its thread.
class PlaybackHandle {
  public:
    virtual ~PlaybackHandle() = default;
    virtual void stop() = 0;
};

// The decoding that the desktop program loads only when it is first needed: libavcodec and
// its libraries would double the program's start (some ninety more shared objects to map).
// Nothing crosses this boundary but these calls; failures come back as text.
class Decoding {
  public:
    virtual ~Decoding() = default;
    // As Playback does.
    virtual std::unique_ptr<PlaybackHandle> play(const std::string& disc, int titleSet, int k,
                                                 double startSeconds, PcmSink& sink, LogLine log,
                                                 std::function<void()> ended) = 0;
    // The first picture of subtitle stream k from `startSeconds`, drawn over its video frame
    // (over black when no frame decodes); none, with `log` told why, when there is none.
    virtual std::optional<RgbaPicture> subtitleOverFrame(const std::string& disc, int titleSet,
                                                         int k, double startSeconds,
                                                         const LogLine& log) = 0;
};

// The module's one entry point, found by name.
constexpr const char* kDecodingEntry = "trovikDecoding";
using DecodingEntry = Decoding* (*)();

}  // namespace media
