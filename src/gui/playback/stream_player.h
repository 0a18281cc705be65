#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decoding/decoding.h"

namespace gui {

using SoundOutput = decoding::SoundOutput;
// Makes a fresh output for each playback.
using SoundOutputFactory = std::function<std::unique_ptr<SoundOutput>()>;

// Puts every player made from now on (without a factory of its own) on `factory`'s outputs;
// an empty one goes back to the system's output. For tests, which have no sound device.
void useSoundOutput(SoundOutputFactory factory);

// Plays one audio stream at a time, decoded on a thread of its own: a new stream stops the
// one before at once; stop() and the destructor end the sound without waiting for the disc.
class StreamPlayer : public QObject {
    Q_OBJECT
  public:
    // Without a factory, the sound goes to the system's default output through QAudioSink
    // (in the decoding module).
    explicit StreamPlayer(QObject* parent, SoundOutputFactory factory = {});
    ~StreamPlayer() override;

    // Why nothing can be played (no sound output, the decoding not loaded yet or not at all);
    // empty when something can.
    QString unavailableReason();
    void play(const std::string& disc, int titleSet, media::ListedStream stream,
              double startSeconds);
    void stop();
    // The stream playing, by its number on the disc, 1 …; 0 for none.
    int playing() const { return playing_; }

  signals:
    // The stream now playing, or 0 when the sound has stopped.
    void playingChanged(int k);
    // What went wrong or was skipped, for the log.
    void logLine(const QString& line);

  private:
    void finish(unsigned generation);

    SoundOutputFactory factory_;
    std::optional<bool> haveOutput_;  // the system's, once the decoding module is loaded
    std::unique_ptr<SoundOutput> output_;
    std::unique_ptr<decoding::PlaybackHandle> playback_;
    int playing_ = 0;
    unsigned generation_ = 0;  // which playback a queued end belongs to
};

}  // namespace gui
