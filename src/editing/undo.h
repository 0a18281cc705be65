#pragma once

#include <string>
#include <vector>

#include "editing/editor_state.h"
#include "txn/transaction.h"

namespace editing {

inline const std::string kNothingToUndo = "Для этого диска нет записей, которые можно отменить";
inline const std::string kUndoRefused =
    "Файлы диска изменились после этой записи, поэтому отменить её нельзя. Файлы не изменены";
inline const std::string kUndone = "Последняя запись отменена: файлы диска восстановлены";
inline const std::string kAlreadyUndone =
    "Последняя запись уже отменена: файлы диска такие, какими были до неё. Её сведения удалены, "
    "больше ничего не изменено";
// Followed by the cause.
inline const std::string kRecordNotDropped =
    "Запись отменена, но её сведения удалить не удалось; следующая отмена это увидит: ";

struct UndoResult {
    bool undone = false;  // false: the record was found already undone and dropped
    // An interrupted write was found and rolled back: that was the undo, nothing else was.
    bool recovered = false;
    std::vector<std::string> warnings;
};

// Restores the files of the scanned disc as they were before the last write on it, through the
// journal: exactly one write. When an interrupted write is found, rolling it back is the
// undo. A record whose files already hold its before-state is dropped
// and nothing else is touched. Refused, writing nothing, when the files hold neither state.
// The state's scan is stale afterwards.
UndoResult undoLastWrite(const EditorState& state);
// The same on the disc at `place` of `storage`, whose records `store` keeps under `disc`.
UndoResult undoLastWrite(txn::Storage& storage, const txn::DiscPlace& place, txn::UndoStore& store,
                         const std::string& disc);

}  // namespace editing
