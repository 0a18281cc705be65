#pragma once

#include <QWidget>
#include <memory>

#include "editing/editor_state.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace gui {
class SampleControls;
}

namespace gui {

class ProbePanel;
class StreamOrderCells;

// The streams window: every audio and subtitle stream of the title set with its coding,
// language, purpose and whether a program chain plays it, and the number of subtitle streams.
// Its widgets mirror the editor's state and hand the user's edits to it; the main window's
// write button writes them. One instance, created on first use, hidden when closed.
class TStreamsWindow : public QWidget {
    Q_OBJECT
  public:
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

    TStreamsWindow(editing::EditorState& state, QWidget* parent);
    ~TStreamsWindow() override;

    // Shows the window, or brings it forward; centred on the screen the first time.
    void showStreams();
    // Brings the widgets in line with the state; a hidden window does so when next shown.
    void mirrorState();

    QLabel* AudioLabel;
    QTableWidget* AudioTable;
    QLabel* SubtitleLabel;
    QTableWidget* SubtitleTable;
    QLabel* SubtitleCountLabel;
    QSpinBox* SubtitleCountBox;
    QLabel* WriteNote;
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

  private:
    void createControls();
    void bindEvents();
    void mirrorAudio();
    void mirrorSubtitles();

    editing::EditorState& state_;
    bool placed_ = false;
    std::unique_ptr<StreamOrderCells> audioOrder_;
    std::unique_ptr<StreamOrderCells> subtitleOrder_;
};

}  // namespace gui
