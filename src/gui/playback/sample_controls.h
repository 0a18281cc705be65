#pragma once

#include <QObject>

#include "editing/editor_state.h"
#include "playback/stream_player.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace gui {

class SubtitleView;

// Listening and looking in the streams window: the start minute above the tables, a play
// button in each audio row and a "Показать" button in each subtitle row, in column `column`.
// Nothing here writes to the disc.
class SampleControls : public QObject {
    Q_OBJECT
  public:
    SampleControls(QWidget* window, editing::EditorState& state, QTableWidget* audio,
                   QTableWidget* subtitles, int column, SoundOutputFactory output = {});

    QLabel* StartLabel;
    QSpinBox* StartBox;  // the minute of the longest title to start from
    QPushButton* playButton(int k) const;
    QPushButton* showButton(int k) const;
    StreamPlayer* player() const { return player_; }
    SubtitleView* view() const { return view_; }

    // Brings the buttons in line with the state.
    void mirror();
    // Stops the sound: the window is going away.
    void stop();

  private:
    void toggle(int k);
    void show(int k);
    void log(const QString& line);

    editing::EditorState& state_;
    QTableWidget* audio_;
    QTableWidget* subtitles_;
    int column_;
    StreamPlayer* player_;
    SubtitleView* view_;
};

}  // namespace gui
