// The window's playback path up to the sound output: a sink that keeps what it is handed.
#include "media/playback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/tone.h"

namespace {

const std::string kFolder = std::string(TROVIK_TONE_DISCS) + "/tones/VIDEO_TS";

// Keeps the sound up to `capacity` frames, then waits, as a full output does, until
// interrupted.
class CollectingSink : public media::PcmSink {
  public:
    explicit CollectingSink(std::size_t capacity) : capacity_(capacity) {}
    bool write(const std::int16_t* samples, std::size_t frames) override {
        std::unique_lock lock(mutex_);
        if (interrupted_) return false;
        samples_.insert(samples_.end(), samples, samples + frames * 2);
        changed_.notify_all();
        changed_.wait(lock, [&] { return interrupted_ || samples_.size() / 2 < capacity_; });
        return !interrupted_;
    }
    void interrupt() override {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    // Waits until it holds `frames` frames or the sound has ended.
    std::vector<std::int16_t> waitFor(std::size_t frames, const std::atomic<bool>& ended) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30),
                          [&] { return ended || samples_.size() / 2 >= frames; });
        return samples_;
    }
    void notify() { changed_.notify_all(); }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int16_t> samples_;
    std::size_t capacity_;
    bool interrupted_ = false;
};

struct Events {
    std::mutex mutex;
    std::vector<std::string> log;
    std::atomic<bool> ended = false;
};

TEST(Playback, HandsTheStreamsToneToTheSink) {
    for (const auto& [k, start, frequency] :
         {std::tuple{3, 0.0, 550.0}, std::tuple{1, 16.0, 1000.0}, std::tuple{5, 3.0, 660.0},
          std::tuple{4, 0.0, 770.0}}) {
        CollectingSink sink(2 * 48000);
        Events events;
        media::Playback playback(
            kFolder, 1, {k, k}, start, sink,
            [&](const std::string& line) {
                const std::lock_guard lock(events.mutex);
                events.log.push_back(line);
            },
            [&] {
                events.ended = true;
                sink.notify();
            });
        const std::vector<std::int16_t> pcm = sink.waitFor(2 * 48000, events.ended);
        ASSERT_GE(pcm.size() / 2, 2u * 48000) << "stream " << k;
        EXPECT_NEAR(fixtures::dominantFrequency(pcm, 48000, 24000, 24000), frequency, 10)
            << "stream " << k;
        EXPECT_TRUE(events.log.empty()) << events.log.front();
    }
}

// Stopped while the sink is full, the playback ends at once: no hang, no more sound.
TEST(Playback, StopsWhileTheSinkIsFull) {
    CollectingSink sink(4800);
    std::atomic<bool> ended = false;
    auto playback = std::make_unique<media::Playback>(kFolder, 1, media::ListedStream{2, 2}, 0.0,
                                                      sink, nullptr, [&] { ended = true; });
    ASSERT_GE(sink.waitFor(4800, ended).size() / 2, 4800u);
    const auto before = std::chrono::steady_clock::now();
    playback.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(ended);
}

// A stream the title does not have ends the playback with a line for the log.
TEST(Playback, MissingStreamEndsWithAMessage) {
    CollectingSink sink(48000);
    Events events;
    {
        media::Playback playback(
            kFolder, 1, {6, 6}, 0.0, sink,
            [&](const std::string& line) {
                const std::lock_guard lock(events.mutex);
                events.log.push_back(line);
            },
            [&] {
                events.ended = true;
                sink.notify();
            });
        sink.waitFor(1, events.ended);
    }
    EXPECT_TRUE(events.ended);
    ASSERT_EQ(events.log.size(), 1u);
    EXPECT_NE(events.log[0].find("Звуковая дорожка 6"), std::string::npos) << events.log[0];
}

}  // namespace
