#pragma once

#include "editing/count_rule.h"
#include "editing/editor_state.h"
#include "editing/scan.h"

namespace editing {

// Followed by the cause.
inline const std::string kRescanFailed =
    "Запись отменена, но повторное сканирование диска не удалось: ";
// Followed by the cause.
inline const std::string kRescanAfterRestoreFailed =
    "Файлы восстановлены, но повторное сканирование диска не удалось: ";

// The editor state with its actions bound the way the main window binds them: the count
// rule runs on every change of the count field, its message going to `showMessage`.
class Editor {
  public:
    explicit Editor(MessageHook showMessage);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    EditorState& state() { return state_; }
    const EditorState& state() const { return state_; }

    void scan(const FolderAsker& askFolder);
    // Loads another title set of the scanned disc in place of the movie.
    void selectTitleSet(int number);
    // False when nothing needed writing (see writeChanges).
    bool write();
    // Undoes the last write on the scanned disc, then scans the disc again. False when that
    // write was found undone already (its record is dropped, nothing else changed).
    bool undo();
    // Copies the backups of the scanned disc's damaged information files over them (see
    // restoreFromBackups), then scans the disc again and logs what was restored.
    void restoreFromBackups();

  private:
    // Scans the scanned disc again after a write; a failure is a warning that starts `failed`.
    void rescan(const std::string& failed);

    EditorState state_;
    MessageHook showMessage_;
};

}  // namespace editing
