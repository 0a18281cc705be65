#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "editing/editor_state.h"
#include "media/probe.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace gui {
class SampleControls;
}

namespace gui {

class PlayerStartLabel;
class ProbePanel;
class StreamOrderCells;

// The streams window: every audio and subtitle stream of the title set with its coding,
// language, purpose and whether a program chain plays it, and the number of subtitle streams.
// Its widgets mirror the editor's state and hand the user's edits to it; its write button
// does what the main window's does. An ordinary window beside the main one, which can come
// in front of it; one instance, created on first use, hidden when closed. What does not fit
// the screen scrolls.
class TStreamsWindow : public QWidget {
    Q_OBJECT
  public:
    // What the main window lends it.
    struct MainWindow {
        std::function<void()> write;       // "Записать все изменения"
        std::function<bool()> canWrite;    // whether that button is enabled
        std::function<bool()> listsReset;  // a folder choice was cancelled
    };

    // The columns of both tables.
    enum Column {
        kNumber,
        kFormat,
        kLanguage,
        kPurpose,
        kAvailable,
        kDefault,
        kMove,
        kInVob,
        kListen,
        kColumns
    };

    TStreamsWindow(editing::EditorState& state, MainWindow main);
    ~TStreamsWindow() override;

    // Shows the window, or brings it forward; the first time beside `mainWindow` where the
    // screen has room, and no larger than the screen.
    void showStreams(const QWidget* mainWindow);
    // The probe's findings for the title set shown; null without a probe of it.
    const media::ProbeResult* findings() const;
    // Brings the widgets in line with the state; a hidden window does so when next shown.
    void mirrorState();

    QLabel* AudioLabel;
    QTableWidget* AudioTable;
    QLabel* SubtitleLabel;
    QTableWidget* SubtitleTable;
    QLabel* SubtitleCountLabel;
    QSpinBox* SubtitleCountBox;
    // "Плеер начнёт с: …" for the order shown.
    PlayerStartLabel* StartLabel;
    QScrollArea* Scroll;  // holds everything above the bottom row
    QWidget* Content;
    // The window's own messages: the last line of the log, or why nothing can be written.
    QLabel* StatusLine;
    QPushButton* WriteButton;
    QPushButton* CloseButton;
    ProbePanel* Probe;  // "Проверить VOB" and what the VOBs hold
    // Listening to the audio streams and looking at the subtitles' pictures.
    SampleControls* Samples;

    // The lists of audio stream k (1 … 8) and subtitle stream k (1 … 32).
    QComboBox* audioLanguage(int k) const;
    QComboBox* audioPurpose(int k) const;
    QComboBox* subtitleLanguage(int k) const;
    QComboBox* subtitlePurpose(int k) const;
    // The order cells of the audio and subtitle tables.
    const StreamOrderCells& audioOrder() const { return *audioOrder_; }
    const StreamOrderCells& subtitleOrder() const { return *subtitleOrder_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void bindEvents();
    void mirrorAudio();
    void mirrorSubtitles();
    void mirrorStatus();
    void orderTabs();

    editing::EditorState& state_;
    MainWindow main_;
    bool placed_ = false;
    bool viewPlaced_ = false;
    // Whether the first showing has its window manager's frame and lies on the screen.
    bool settled_ = false;
    std::unique_ptr<StreamOrderCells> audioOrder_;
    std::unique_ptr<StreamOrderCells> subtitleOrder_;
};

}  // namespace gui
