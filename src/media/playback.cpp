/*
 * Plays one listed audio stream into a PcmSink on a thread of its own, started by the constructor.
 * stop() sets an atomic flag and interrupts the sink, so a write that is waiting returns and
 * decoding ends. The destructor stops the thread and then joins it, so the sink must outlive the
 * Playback.
 */
#include "media/playback.h"

#include <exception>

#include "media/audio_stream.h"

namespace media {

Playback::Playback(std::string disc, int titleSet, ListedStream stream, double startSeconds,
                   PcmSink& sink, LogLine log, std::function<void()> ended)
    : sink_(sink), log_(std::move(log)), ended_(std::move(ended)) {
    // The disc name is moved into the lambda because run only takes a reference to it. thread_ is
    // the last member, so every other member is set before the thread can use this.
    thread_ = std::thread([this, disc = std::move(disc), titleSet, stream, startSeconds] {
        run(disc, titleSet, stream, startSeconds);
    });
}

Playback::~Playback() {
    stop();
    thread_.join();
}

void Playback::stop() {
    stopped_ = true;
    sink_.interrupt();
}

void Playback::run(const std::string& disc, int titleSet, ListedStream stream,
                   double startSeconds) {
    try {
        const TitleCells title(disc, titleSet);
        decodeAudio(
            title, stream, startSeconds,
            [this](const std::int16_t* samples, std::size_t frames) {
                return !stopped_ && sink_.write(samples, frames);
            },
            [this] { return stopped_.load(); }, log_);
    } catch (const std::exception& e) {
        if (!stopped_) log_(e.what());
    }
    // This runs when decoding ends, fails or is stopped.
    if (ended_) ended_();
}

}  // namespace media
