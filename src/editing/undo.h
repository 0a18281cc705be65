#pragma once

#include <string>

#include "editing/editor_state.h"

namespace editing {

inline const std::string kNothingToUndo = "Для этого диска нет записей, которые можно отменить";
inline const std::string kUndoRefused =
    "Файлы диска изменились после этой записи, поэтому отменить её нельзя. Файлы не изменены";
inline const std::string kUndone = "Последняя запись отменена: файлы диска восстановлены";

// Restores the files of the scanned disc as they were before the last write on it that is not
// undone yet, through the journal. Refused, writing nothing, when the files no longer hold
// what that write left. The state's scan is stale afterwards.
void undoLastWrite(const EditorState& state);

}  // namespace editing
