#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/picture.h"
#include "media/playback.h"
#include "media/title_cells.h"

namespace decoding {

// A subtitle drawn over its frame, in the frame's pixels, and the frame's display aspect
// (width over height: 16:9 or 4:3), by which a view shows it undistorted.
struct FramedSubtitle {
    media::RgbaPicture picture;
    double displayAspect = 4.0 / 3.0;
};

// A playback running in the decoding module; destroying it stops it and waits for its thread.
class PlaybackHandle {
  public:
    virtual ~PlaybackHandle() = default;
    virtual void stop() = 0;
};

// Where played sound goes in the desktop program: a sink that the playback thread writes into,
// opened and closed on the GUI thread around each playback.
class SoundOutput : public media::PcmSink {
  public:
    virtual void open() = 0;
    virtual void close() = 0;
};

// The decoding that the desktop program loads only when it is first needed: libavcodec, Qt
// Multimedia and their libraries would add half again to the program's start (some ninety
// more shared objects to map).
// Nothing crosses this boundary but these calls; failures come back as text.
class Decoding {
  public:
    virtual ~Decoding() = default;
    // As Playback does.
    virtual std::unique_ptr<PlaybackHandle> play(const std::string& disc, int titleSet,
                                                 media::ListedStream stream, double startSeconds,
                                                 media::PcmSink& sink, media::LogLine log,
                                                 std::function<void()> ended) = 0;
    // True when the system has a default sound output.
    virtual bool haveSoundOutput() = 0;
    // The default output, through Qt Multimedia's QAudioSink.
    virtual std::unique_ptr<SoundOutput> soundOutput() = 0;
    // The first picture of subtitle stream `stream` from `startSeconds`, drawn over its video frame
    // (over black when no frame decodes); none, with `log` told why, when there is none.
    virtual std::optional<FramedSubtitle> subtitleOverFrame(const std::string& disc, int titleSet,
                                                            media::ListedStream stream,
                                                            double startSeconds,
                                                            const media::LogLine& log) = 0;
};

// The module's one entry point, found by name.
constexpr const char* kDecodingEntry = "trovikDecoding";
using DecodingEntry = Decoding* (*)();

}  // namespace decoding
