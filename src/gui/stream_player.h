#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "media/decoding.h"

namespace gui {

// Where the player's sound goes: a sink that the playback thread writes into, opened and
// closed on the GUI thread around each playback.
class SoundOutput : public media::PcmSink {
  public:
    virtual void open() = 0;
    virtual void close() = 0;
};

// Makes a fresh output for each playback.
using SoundOutputFactory = std::function<std::unique_ptr<SoundOutput>()>;

// Plays one audio stream at a time, decoded on a thread of its own: a new stream stops the
// one before at once; stop() and the destructor end the sound without waiting for the disc.
class StreamPlayer : public QObject {
    Q_OBJECT
  public:
    // Without a factory, the sound goes to the system's default output through QAudioSink.
    explicit StreamPlayer(QObject* parent, SoundOutputFactory factory = {});
    ~StreamPlayer() override;

    // Why nothing can be played (no sound output); empty when something can.
    QString unavailableReason() const { return unavailable_; }
    void play(const std::string& disc, int titleSet, int k, double startSeconds);
    void stop();
    // The stream playing, 1 …; 0 for none.
    int playing() const { return playing_; }

  signals:
    // The stream now playing, or 0 when the sound has stopped.
    void playingChanged(int k);
    // What went wrong or was skipped, for the log.
    void logLine(const QString& line);

  private:
    void finish(unsigned generation);

    SoundOutputFactory factory_;
    QString unavailable_;
    std::unique_ptr<SoundOutput> output_;
    std::unique_ptr<media::PlaybackHandle> playback_;
    int playing_ = 0;
    unsigned generation_ = 0;  // which playback a queued end belongs to
};

}  // namespace gui
