/*
 * Runs the VOB probe of the editor's current title set on a QThread of its own and keeps the
 * findings with the disc and title set they were read from. start makes a ProbeWorker, moves it to
 * a new thread and connects its progress and done signals back to the panel. worker_ marks the one
 * probe whose signals count; cancel only forgets it, so a cancelled worker's later signals are
 * ignored or reported as cancelled. findings() returns results only while the state still shows
 * the probed disc and title set, and the row texts, the take-counts button and the undeclared
 * lines all go through it.
 */
#include "streams_window/probe_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "application/form_layout.h"
#include "media/probe_text.h"
#include "streams_window/probe_worker.h"

namespace gui {

namespace {

QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Megabytes to a tenth, with the decimal comma.
QString megabytes(qulonglong bytes) {
    // Truncated to tenths: 13,107,200 bytes × 10 / 1,048,576 = 125 tenths, shown as "12,5".
    const qulonglong tenths = bytes * 10 / (1024 * 1024);
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// "Прочитано 12,5 МБ из 1500,0 МБ".
QString readText(qulonglong read, qulonglong total) {
    return QStringLiteral("Прочитано %1 МБ из %2 МБ").arg(megabytes(read), megabytes(total));
}

}  // namespace

ProbePanel::ProbePanel(editing::EditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("ProbePanel"));
    ProbeButton =
        make<QPushButton>(this, "ProbeButton", QStringLiteral("&Проверить VOB"), 0, 0, 120, 25);
    ProbeButton->setToolTip(
        QStringLiteral("Прочитать VOB файлы VTS сета и показать, какие дорожки в них есть на "
                       "самом деле. Ничего не записывается"));
    ProbeProgress = make<QProgressBar>(this, "ProbeProgress", 130, 2, 330, 21);
    // Per mille, so progressed can scale read against total without losing precision to whole
    // percents.
    ProbeProgress->setRange(0, 1000);
    ProbeProgress->setValue(0);
    ProbeProgress->setTextVisible(true);
    // An empty format hides the bar's text until the first progress arrives.
    ProbeProgress->setFormat(QString());
    CancelProbeButton =
        make<QPushButton>(this, "CancelProbeButton", QStringLiteral("&Отмена"), 470, 0, 85, 25);
    CancelProbeButton->setToolTip(
        QStringLiteral("Остановить чтение VOB; найденное не показывается"));
    TakeCountsButton = make<QPushButton>(this, "TakeCountsButton",
                                         QStringLiteral("Взять &найденное число"), 565, 0, 170, 25);
    TakeCountsButton->setToolTip(
        QStringLiteral("Внести найденное в VOB число дорожек в поля количества; записывает "
                       "кнопка «Записать все изменения»"));
    ProbeStatus = make<QLabel>(this, "ProbeStatus", 0, 30, 735, 14);
    UndeclaredLines = make<QLabel>(this, "UndeclaredLines", 0, 48, 735, 42);
    UndeclaredLines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(ProbeButton, &QPushButton::clicked, this, [this] { start(); });
    connect(CancelProbeButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(TakeCountsButton, &QPushButton::clicked, this, [this] { takeCounts(); });
    setIdle();
}

ProbePanel::~ProbePanel() {
    // A thread may still run a cancelled worker; the QThread is the panel's child and is deleted
    // with it, so it must have stopped first.
    if (!thread_) return;
    if (worker_) worker_->cancel();
    thread_->quit();
    thread_->wait();
}

const media::ProbeResult* ProbePanel::findings() const {
    // The disc is compared as a pointer, so a new scan of the same disc makes the findings stale
    // too.
    if (!findings_ || probedDisc_ != state_.disc() || probedTitleSet_ != state_.titleSet()) {
        return nullptr;
    }
    return &*findings_;
}

QString ProbePanel::audioText(int k) const {
    const media::ProbeResult* result = findings();
    // The probe knows the streams by their numbers as scanned.
    return result ? fromCore(media::audioListText(*result, state_.list(k).from)) : QString();
}

QString ProbePanel::subtitleText(int k) const {
    const media::ProbeResult* result = findings();
    return result ? fromCore(media::subtitleListText(*result, state_.subtitle(k).from)) : QString();
}

void ProbePanel::mirrorState() {
    // A cancelled probe's thread may still be running, yet the buttons already act as if idle.
    const bool probing = worker_ != nullptr;
    ProbeButton->setEnabled(!probing && state_.disc() && state_.titleSet() != 0);
    CancelProbeButton->setEnabled(probing);
    TakeCountsButton->setEnabled(!probing && findings() != nullptr);
    showUndeclared();
}

void ProbePanel::setIdle() {
    worker_ = nullptr;
    mirrorState();
}

void ProbePanel::start() {
    // A cancelled worker may still be on its way out; the next one waits for it.
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
    // The findings shown stay until this probe has read everything.
    auto* thread = new QThread(this);
    // Disc and title set are fixed at start, so the findings belong to them even if the state
    // moves on during the probe.
    auto* worker = new ProbeWorker(state_.disc(), state_.titleSet());
    worker->afterRead = afterRead;
    // The worker has no parent so it can be moved; it is deleted once its thread finishes.
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &ProbeWorker::run);
    connect(worker, &ProbeWorker::progressed, this, &ProbePanel::progressed);
    // Queued back to this thread, since the worker lives on the probe's thread.
    connect(worker, &ProbeWorker::done, this,
            [this, worker](qulonglong read, qulonglong total) { finished(worker, read, total); });
    connect(worker, &ProbeWorker::done, thread, &QThread::quit);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // The queued end of an older thread can arrive after start has set a newer one; only the
    // current thread is forgotten.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread_ == thread) thread_ = nullptr;
        thread->deleteLater();
    });
    thread_ = thread;
    worker_ = worker;
    ProbeProgress->setValue(0);
    ProbeProgress->setFormat(QString());
    ProbeStatus->setText(QStringLiteral("Чтение VOB…"));
    mirrorState();
    thread->start();
}

void ProbePanel::cancel() {
    if (!worker_) return;
    worker_->cancel();
    // The lists stay as they were: the findings of this probe are never shown.
    ProbeStatus->setText(QStringLiteral("Проверка отменена"));
    setIdle();
}

void ProbePanel::progressed(qulonglong read, qulonglong total) {
    if (sender() != worker_) return;
    // A total of 0 shows a full bar instead of dividing by zero; 250 MB of 1000 gives 250.
    ProbeProgress->setValue(total ? static_cast<int>(read * 1000 / total) : 1000);
    ProbeProgress->setFormat(readText(read, total));
}

void ProbePanel::finished(ProbeWorker* worker, qulonglong read, qulonglong total) {
    if (worker != worker_) {
        // A cancelled probe: say where it stopped, unless another probe runs by now.
        if (worker_) return;
        ProbeStatus->setText(QStringLiteral("Проверка отменена: ") + readText(read, total));
        return;
    }
    // Without a result the earlier findings stay and only the error is shown.
    if (worker->result()) {
        findings_ = worker->result();
        probedDisc_ = worker->disc();
        probedTitleSet_ = worker->titleSet();
        // The final counts from done bring the bar to its end.
        progressed(read, total);
        ProbeStatus->setText(QStringLiteral("Найдено звуковых дорожек: %1, дорожек субтитров: %2")
                                 .arg(findings_->suggestedCount)
                                 .arg(findings_->suggestedSubtitleCount));
    } else {
        ProbeStatus->setText(fromCore(worker->error()));
    }
    // The panel is idle before the window mirrors, so its buttons come out right.
    setIdle();
    emit findingsChanged();
}

void ProbePanel::takeCounts() {
    const media::ProbeResult* result = findings();
    if (!result) return;
    const int audio = result->suggestedCount;
    const int subtitles = result->suggestedSubtitleCount;
    // The audio count is taken only when at least one stream was found; the subtitle count is
    // taken even when it is 0.
    if (audio >= 1) state_.setCountText(std::to_string(audio));
    state_.setSubtitleCountText(std::to_string(subtitles));
}

void ProbePanel::showUndeclared() {
    const media::ProbeResult* result = findings();
    QStringList lines;
    if (result) {
        for (const media::ProbedAudio& audio : result->audio) {
            // Only streams that no declaration names but that the VOBs carry packets for.
            if (!audio.declaredAs && audio.packets) {
                lines << fromCore(media::undeclaredAudioText(audio));
            }
        }
        for (const media::ProbedSubtitle& subtitle : result->subtitles) {
            if (!subtitle.declaredAs && subtitle.packets) {
                lines << fromCore(media::undeclaredSubtitleText(subtitle));
            }
        }
    }
    // An empty list clears the label.
    UndeclaredLines->setText(lines.join(QLatin1Char('\n')));
}

}  // namespace gui
