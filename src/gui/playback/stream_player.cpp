/*
 * Plays one audio stream of a disc at a time through the decoding module, into an output made by
 * the player's factory or, without one, by the module. play() stops any current playback, opens a
 * fresh output and starts the module's playback. Log lines and the end of playback arrive from the
 * playback thread and are queued back to this object. Each start and stop bumps generation_, so an
 * end queued for a playback since stopped or replaced is ignored.
 */
#include "playback/stream_player.h"

#include <QMetaObject>
#include <QPointer>

#include "playback/decoding_loader.h"

namespace gui {

namespace {

SoundOutputFactory& chosenOutput() {
    static SoundOutputFactory factory;
    return factory;
}

}  // namespace

void useSoundOutput(SoundOutputFactory factory) { chosenOutput() = std::move(factory); }

StreamPlayer::StreamPlayer(QObject* parent, SoundOutputFactory factory)
    : QObject(parent), factory_(factory ? std::move(factory) : chosenOutput()) {}

QString StreamPlayer::unavailableReason() {
    if (factory_) return {};
    QString why;
    decoding::Decoding* decoder = loadedDecoding(&why);
    if (!decoder) return why;
    // The device check runs once per player, after the module has loaded, and is remembered.
    if (!haveOutput_) haveOutput_ = decoder->haveSoundOutput();
    return *haveOutput_ ? QString()
                        : QStringLiteral("Нет устройства вывода звука: слушать не на чем");
}

StreamPlayer::~StreamPlayer() {
    // Quietly: the window that listens is going away.
    const QSignalBlocker quiet(this);
    stop();
}

void StreamPlayer::play(const std::string& disc, int titleSet, media::ListedStream stream,
                        double startSeconds) {
    stop();
    QString why;
    decoding::Decoding* decoder = decoding(&why);
    if (!decoder) {
        emit logLine(why);
        return;
    }
    // Without a factory and with no output device, nothing plays and nothing is logged here.
    if (!factory_ && !unavailableReason().isEmpty()) return;
    output_ = factory_ ? factory_() : decoder->soundOutput();
    output_->open();
    const unsigned generation = ++generation_;
    QPointer<StreamPlayer> self(this);
    playback_ = decoder->play(
        disc, titleSet, stream, startSeconds, *output_,
        [self](const std::string& line) {
            QMetaObject::invokeMethod(
                self,
                [self, text = QString::fromStdString(line)] {
                    if (self) emit self->logLine(text);
                },
                Qt::QueuedConnection);
        },
        [self, generation] {
            QMetaObject::invokeMethod(
                self,
                [self, generation] {
                    if (self) self->finish(generation);
                },
                Qt::QueuedConnection);
        });
    playing_ = stream.onDisc;
    emit playingChanged(playing_);
}

void StreamPlayer::stop() {
    if (!playback_) return;
    // The output is interrupted first, so that the thread does not wait on it to be joined.
    playback_->stop();
    playback_.reset();
    output_->close();
    output_.reset();
    // A queued end from the playback just stopped now carries an old generation.
    ++generation_;
    playing_ = 0;
    emit playingChanged(0);
}

void StreamPlayer::finish(unsigned generation) {
    // The end of a playback that was stopped or replaced since is old news.
    if (generation == generation_) stop();
}

}  // namespace gui
