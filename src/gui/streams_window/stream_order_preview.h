#pragma once

#include <QObject>

#include "editing/editor_state.h"

namespace gui {

// Logs what the write will remap for the streams' new order ("Команд выбора дорожки будет
// исправлено: …") and what a player will start with ("Плеер начнёт с: …", before and after).
// Counting and playing read the VOBs, so they run on a thread of their own; the lines are
// logged only if the order and the disc are still the ones they were found for.
class StreamOrderPreview : public QObject {
    Q_OBJECT
  public:
    StreamOrderPreview(editing::EditorState& state, QObject* parent);

    // Counts for the state's order as it is now.
    void request();

  private:
    editing::EditorState& state_;
};

}  // namespace gui
