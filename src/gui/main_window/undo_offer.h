#pragma once

#include <QString>

#include "editing/editor_state.h"

namespace gui {

// What "Отменить запись" would undo on the state's disc, as its tooltip says it: the files the
// last write changed. Empty when the disc has no write to undo, or none is scanned.
QString undoOffer(const editing::EditorState& state);

}  // namespace gui
