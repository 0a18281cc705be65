#pragma once

#include <QObject>

#include "editing/editor_state.h"

namespace gui {

// Logs what the write will remap for the streams' new order ("Команд выбора дорожки будет
// исправлено: …"). Counting reads the VOBs' navigation packs, so it runs on a thread of its
// own; its line is logged only if the order and the disc are still the ones it counted for.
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
