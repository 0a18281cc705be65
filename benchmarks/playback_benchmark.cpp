// How soon the window's play button gives sound: from the play request to the first decoded
// buffer handed to the output, on a warm disc (the tones of tests/media/make_tone_discs.sh;
// scripts/measure.sh makes them). The goal is 0.2 s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "media/playback.h"

namespace {

const std::string kFolder = std::string(TROVIK_TONE_DISCS) + "/tones/VIDEO_TS";

// Notes when the first buffer comes, then waits to be interrupted, as a full output does.
class FirstBufferSink : public media::PcmSink {
  public:
    bool write(const std::int16_t*, std::size_t) override {
        std::unique_lock lock(mutex_);
        if (!first_) {
            first_ = std::chrono::steady_clock::now();
            changed_.notify_all();
        }
        changed_.wait(lock, [&] { return interrupted_; });
        return false;
    }
    void interrupt() override {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    std::chrono::steady_clock::time_point waitFirst() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return first_.has_value(); });
        return *first_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> first_;
    bool interrupted_ = false;
};

// Stream k from second `start`: AC-3 2.0, MPEG-1 layer 2, LPCM, DTS, AC-3 5.1 for k = 1 … 5.
void PlayToFirstBuffer(benchmark::State& state) {
    if (!std::filesystem::exists(kFolder)) {
        state.SkipWithError("no disc of tones: run tests/media/make_tone_discs.sh");
        return;
    }
    const int k = static_cast<int>(state.range(0));
    const double start = static_cast<double>(state.range(1));
    for (auto _ : state) {
        FirstBufferSink sink;
        const auto requested = std::chrono::steady_clock::now();
        media::Playback playback(kFolder, 1, {k, k}, start, sink, nullptr, nullptr);
        const auto first = sink.waitFirst();
        state.SetIterationTime(std::chrono::duration<double>(first - requested).count());
    }
}
BENCHMARK(PlayToFirstBuffer)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 12}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
