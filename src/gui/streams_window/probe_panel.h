#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "editing/editor_state.h"
#include "media/probe.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace gui {

class ProbeWorker;

// The streams window's VOB probe: "Проверить VOB" reads the title set's VOBs on a worker
// thread with a progress bar and a cancel button, and "Взять найденное число" puts the counts
// found into the count fields through the editor's state (nothing is written). The findings
// stand for the disc and title set they were read from; the window's rows show them.
class ProbePanel : public QWidget {
    Q_OBJECT
  public:
    ProbePanel(editing::EditorState& state, QWidget* parent);
    ~ProbePanel() override;

    // What the VOBs hold for audio stream k (1 … 8) or subtitle stream k (1 … 32) of the
    // title set shown; empty without a probe of it.
    QString audioText(int k) const;
    QString subtitleText(int k) const;
    // The findings of the title set shown, if it was probed.
    const media::ProbeResult* findings() const;
    // Brings the buttons in line with the state.
    void mirrorState();

    // True while a worker thread runs, cancelled or not.
    bool running() const { return thread_ != nullptr; }
    // Given to each worker: called on its thread after every read (tests hold it there).
    std::function<void(std::uint64_t read)> afterRead;

    QPushButton* ProbeButton;
    QProgressBar* ProbeProgress;
    QPushButton* CancelProbeButton;
    QPushButton* TakeCountsButton;
    QLabel* ProbeStatus;
    QLabel* UndeclaredLines;

  signals:
    // The findings shown changed: the rows are to be mirrored again.
    void findingsChanged();

  private:
    void start();
    void cancel();
    void progressed(qulonglong read, qulonglong total);
    void finished(ProbeWorker* worker, qulonglong read, qulonglong total);
    void takeCounts();
    void showUndeclared();
    void setIdle();

    editing::EditorState& state_;
    QThread* thread_ = nullptr;
    ProbeWorker* worker_ = nullptr;  // the current one; a cancelled one is forgotten
    std::optional<media::ProbeResult> findings_;
    std::shared_ptr<const editing::ScannedDisc> probedDisc_;
    int probedTitleSet_ = 0;
};

}  // namespace gui
