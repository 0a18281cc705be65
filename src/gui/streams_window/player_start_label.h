#pragma once

#include <QLabel>
#include <memory>
#include <optional>

#include "editing/editor_state.h"
#include "editing/stream_order.h"

namespace gui {

// "Плеер начнёт с: …" for the title set shown and the streams' order as it is now (and what
// the write would change of it). Finding it plays the disc, so it runs on a thread of its
// own; what it finds is shown only if the disc, the title set and the order are still the
// ones it was found for. Empty while it is being found, and where it cannot be.
class PlayerStartLabel : public QLabel {
    Q_OBJECT
  public:
    PlayerStartLabel(editing::EditorState& state, QWidget* parent);

    // Finds the start anew if the disc, the title set or the order changed since last time.
    void follow();

  private:
    struct Shown {
        std::shared_ptr<const editing::ScannedDisc> disc;
        int titleSet = 0;
        editing::StreamOrder order;
        bool operator==(const Shown&) const = default;
    };
    Shown now() const;

    editing::EditorState& state_;
    std::optional<Shown> shown_;
};

}  // namespace gui
