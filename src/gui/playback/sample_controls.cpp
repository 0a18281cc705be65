/*
 * Connects the streams window's listening and looking controls to the editor state: a start-minute
 * box, a play/stop button in each audio row and a show button in each subtitle row, all in the
 * tables' given column. Audio goes through a StreamPlayer. Subtitle pictures are decoded on a pool
 * thread and shown in a SubtitleView. mirror() resets every button's enabled state, caption and
 * tooltip from the state and the player. It runs when the player starts or stops, when the
 * decoding module has loaded, and after each subtitle request.
 */
#include "playback/sample_controls.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThreadPool>

#include "application/form_layout.h"
#include "playback/decoding_loader.h"
#include "playback/subtitle_view.h"

namespace gui {

namespace {

constexpr auto kPlay = u"▶";
constexpr auto kStop = u"■";

QPushButton* rowButton(QTableWidget* table, int row, int column, const QString& caption) {
    auto* button = new QPushButton(caption);
    // Names count rows from 1, so row 0 is SampleButton1, and the same names appear in both
    // tables.
    button->setObjectName(QStringLiteral("SampleButton%1").arg(row + 1));
    table->setCellWidget(row, column, button);
    return button;
}

}  // namespace

SampleControls::SampleControls(QWidget* window, editing::EditorState& state, QTableWidget* audio,
                               QTableWidget* subtitles, int column, SoundOutputFactory output)
    : QObject(window),
      state_(state),
      audio_(audio),
      subtitles_(subtitles),
      column_(column),
      player_(new StreamPlayer(this, std::move(output))),
      view_(new SubtitleView(window)) {
    // Fixed positions from the audio table's right edge: the box's right side meets that edge, and
    // the label ends 60 pixels to its left.
    StartLabel = make<QLabel>(window, "SampleStartLabel", QStringLiteral("с минуты:"),
                              audio->x() + audio->width() - 130, 8, 70, 16);
    StartLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StartBox =
        make<QSpinBox>(window, "SampleStartBox", audio->x() + audio->width() - 55, 5, 55, 21);
    StartBox->setRange(0, 999);
    StartBox->setToolTip(QStringLiteral(
        "С какой минуты самого длинного фильма набора слушать дорожку и показывать субтитры"));
    for (int row = 0; row < audio->rowCount(); ++row) {
        QPushButton* button = rowButton(audio, row, column, QString::fromUtf16(kPlay));
        // The row count is read once here, so rows added later get no button; buttons pass 1-based
        // stream numbers k.
        connect(button, &QPushButton::clicked, this, [this, row] { toggle(row + 1); });
    }
    for (int row = 0; row < subtitles->rowCount(); ++row) {
        QPushButton* button = rowButton(subtitles, row, column, QStringLiteral("Показать"));
        connect(button, &QPushButton::clicked, this, [this, row] { show(row + 1); });
    }
    connect(player_, &StreamPlayer::playingChanged, this, [this](int) { mirror(); });
    connect(player_, &StreamPlayer::logLine, this, &SampleControls::log);
    // The buttons wait for the decoding module, which loads meanwhile.
    whenDecodingLoaded(this, [this] { mirror(); });
}

QPushButton* SampleControls::playButton(int k) const {
    // Stream k's button is in row k-1.
    return static_cast<QPushButton*>(audio_->cellWidget(k - 1, column_));
}

QPushButton* SampleControls::showButton(int k) const {
    return static_cast<QPushButton*>(subtitles_->cellWidget(k - 1, column_));
}

void SampleControls::mirror() {
    // A disc counts as shown only when one is scanned and a nonzero title set is chosen.
    const bool disc = state_.disc() && state_.titleSet() != 0;
    // A scan under way or another title set: the sound playing is of a disc no longer shown.
    if (!disc) player_->stop();
    const QString unavailable = player_->unavailableReason();
    // Every stream the title set declares can be heard, whatever the count field says.
    const editing::ScannedTitleSet* titleSet =
        disc ? state_.disc()->titleSet(state_.titleSet()) : nullptr;
    const int declared = titleSet ? titleSet->declaredAudio : 0;
    for (int k = 1; k <= audio_->rowCount(); ++k) {
        QPushButton* button = playButton(k);
        // Enabled only for rows up to the title set's declared audio count, and only while the
        // player gives no reason it cannot play. With 3 declared, rows 4 and on stay disabled.
        button->setEnabled(k <= declared && unavailable.isEmpty());
        button->setToolTip(unavailable.isEmpty() ? QStringLiteral("Слушать дорожку") : unavailable);
        // Compared by disc number, so the stop sign follows the stream when rows move; a playing()
        // of 0 means none, and it is excluded so a row whose from is 0 never shows stop.
        const bool playing = player_->playing() != 0 && player_->playing() == state_.list(k).from;
        button->setText(QString::fromUtf16(playing ? kStop : kPlay));
    }
    for (int k = 1; k <= subtitles_->rowCount(); ++k) {
        // Subtitle buttons depend only on a shown disc and an enabled row. This also re-enables a
        // button that show() disabled.
        showButton(k)->setEnabled(disc && state_.subtitle(k).enabled);
        showButton(k)->setToolTip(QStringLiteral("Показать первую картинку с этой минуты"));
    }
}

void SampleControls::stop() { player_->stop(); }

void SampleControls::toggle(int k) {
    // The player knows the stream by its number on the disc, which stays while rows move.
    const int stream = state_.list(k).from;
    // Clicking the stream that is playing stops it; any other row starts its stream, and play()
    // stops the previous one first.
    if (player_->playing() == stream) {
        player_->stop();
        return;
    }
    if (!state_.disc()) return;
    // The minute becomes seconds: minute 5 starts at 300.0.
    player_->play(state_.disc()->source.path(), state_.titleSet(), {stream, k},
                  StartBox->value() * 60.0);
}

void SampleControls::show(int k) {
    if (!state_.disc()) return;
    // Everything the worker needs is copied now, so later changes to the box or the state do not
    // reach a request already under way.
    const std::string disc = state_.disc()->source.path();
    const int titleSet = state_.titleSet();
    const int minute = StartBox->value();
    const int stream = state_.subtitle(k).from;
    QPointer<SampleControls> self(this);
    // Stays disabled until the queued result calls mirror(), so the same row cannot be requested
    // twice meanwhile.
    showButton(k)->setEnabled(false);
    // Off the GUI thread: the frame is decoded from the disc.
    QThreadPool::globalInstance()->start([self, disc, titleSet, k, stream, minute] {
        QImage image;
        double aspect = 0;
        QStringList lines;
        const media::LogLine log = [&](const std::string& line) {
            lines << QString::fromStdString(line);
        };
        QString why;
        // decoding() can block this pool thread until the module has loaded.
        if (decoding::Decoding* decoder = decoding(&why)) {
            const std::optional<decoding::FramedSubtitle> drawn =
                decoder->subtitleOverFrame(disc, titleSet, {stream, k}, minute * 60.0, log);
            if (drawn) {
                const media::RgbaPicture& picture = drawn->picture;
                // The QImage built over the bytes, 4 per pixel per row, only borrows
                // picture.pixels, so it is copied before drawn goes away.
                image = QImage(picture.pixels.data(), picture.width, picture.height,
                               picture.width * 4, QImage::Format_RGBA8888)
                            .copy();
                aspect = drawn->displayAspect;
            }
        } else {
            lines << why;
        }
        // The result goes back to the GUI thread in a queued call; a null self means the controls
        // were destroyed, and the result is dropped.
        QMetaObject::invokeMethod(
            self,
            [self, image, aspect, lines, k, minute] {
                if (!self) return;
                for (const QString& line : lines) self->log(line);
                // A null image, from no subtitle drawn or no decoder, only logs; the view keeps
                // what it showed.
                if (!image.isNull()) self->view_->showPicture(image, aspect, k, minute);
                self->mirror();
            },
            Qt::QueuedConnection);
    });
}

void SampleControls::log(const QString& line) { state_.appendLog(line.toStdString()); }

}  // namespace gui
