/*
 * Plays 16-bit PCM through Qt's default audio output by linking two threads. The playback thread
 * calls write, which blocks until a bounded byte queue has room. A 20 ms timer on the GUI thread
 * moves whatever the sink can take from the queue into its device. open starts the sink and the
 * timer, close stops both, and interrupt releases a blocked writer for good.
 */
#include "decoding/qt_sound_output.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "media/audio_decoder.h"

namespace decoding {

namespace {

// A fifth of a second buffered ahead of the output: little delay when a stream is switched.
constexpr std::size_t kBufferedBytes = media::kSampleRate * media::kChannels * 2 / 5;
constexpr int kFeedMilliseconds = 20;

// The playback thread writes into a buffer; a timer on the GUI thread hands it to the sink
// in push mode, as much as the sink takes.
class QtSoundOutput : public SoundOutput {
  public:
    // Copies in pieces as room appears, so a block larger than the queue is accepted gradually. An
    // interrupt during the wait returns false with part of the block already queued.
    bool write(const std::int16_t* samples, std::size_t frames) override {
        const auto* bytes = reinterpret_cast<const char*>(samples);
        std::size_t size = frames * media::kChannels * 2;
        std::unique_lock lock(mutex_);
        while (size > 0) {
            room_.wait(lock, [&] { return interrupted_ || buffer_.size() < kBufferedBytes; });
            if (interrupted_) return false;
            const std::size_t take = std::min(size, kBufferedBytes - buffer_.size());
            buffer_.insert(buffer_.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
        }
        return true;
    }
    void interrupt() override {
        const std::lock_guard lock(mutex_);
        // Nothing here clears the flag, so every later write also returns false.
        interrupted_ = true;
        room_.notify_all();
    }
    void open() override {
        QAudioFormat format;
        format.setSampleRate(media::kSampleRate);
        format.setChannelCount(media::kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        device_ = sink_->start();
        QObject::connect(&feed_, &QTimer::timeout, [this] { feed(); });
        feed_.start(kFeedMilliseconds);
    }
    void close() override {
        feed_.stop();
        if (sink_) sink_->stop();
    }

  private:
    void feed() {
        // Nothing is fed until open has started the sink and set the device.
        if (!device_) return;
        std::vector<char> chunk;
        {
            const std::lock_guard lock(mutex_);
            // Bounded by bytesFree, so the push-mode device is never handed more than it accepts.
            const std::size_t take =
                std::min<std::size_t>(buffer_.size(), static_cast<std::size_t>(sink_->bytesFree()));
            chunk.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(take));
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(take));
            // Wakes a writer that is waiting for room.
            room_.notify_all();
        }
        // Written outside the lock, so the playback thread is not held up by the Qt call.
        if (!chunk.empty()) device_->write(chunk.data(), static_cast<qint64>(chunk.size()));
    }

    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<char> buffer_;
    bool interrupted_ = false;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    QTimer feed_;
};

}  // namespace

bool haveQtSoundOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

std::unique_ptr<SoundOutput> qtSoundOutput() { return std::make_unique<QtSoundOutput>(); }

}  // namespace decoding
