#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "media/title_cells.h"

namespace media {

// Where played sound goes: 48 kHz stereo 16-bit frames, interleaved.
class PcmSink {
  public:
    virtual ~PcmSink() = default;
    // Takes the frames, waiting while the sink is full; returns false once interrupted.
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Ends a write that waits and every later one; from any thread.
    virtual void interrupt() = 0;
};

// Plays listed audio stream `stream` of a title set's longest title from a time into a sink, on a
// thread of its own, until the title ends or it is stopped.
class Playback {
  public:
    // `log` gets a line for what went wrong or was skipped and `ended` is called once when
    // the sound is over; both are called on the playback's thread.
    Playback(std::string disc, int titleSet, ListedStream stream, double startSeconds,
             PcmSink& sink, LogLine log, std::function<void()> ended);
    // Stops and waits for the thread.
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    void stop();

  private:
    void run(const std::string& disc, int titleSet, ListedStream stream, double startSeconds);

    PcmSink& sink_;
    LogLine log_;
    std::function<void()> ended_;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

}  // namespace media
