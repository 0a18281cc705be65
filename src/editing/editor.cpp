/*
 * Binds the editor state to its actions, following undo and restore with a fresh scan of the same
 * disc. The constructor hooks the count rule onto every count-field change. After a rescan, the
 * operation's own warnings are appended, then a log line.
 */
#include "editing/editor.h"

#include <utility>

#include "editing/restore_backup.h"
#include "editing/undo.h"
#include "editing/write.h"

namespace editing {

Editor::Editor(MessageHook showMessage) : showMessage_(std::move(showMessage)) {
    state_.onCountTextChange = [this] { applyCountRule(state_, showMessage_); };
}

void Editor::scan(const FolderAsker& askFolder) { scanDisc(state_, askFolder); }

void Editor::selectTitleSet(int number) { loadTitleSet(state_, number); }

bool Editor::write() { return writeChanges(state_); }

void Editor::rescan(const std::string& failed) {
    // The path is read before scanning, because the scan replaces the state's disc.
    const std::string folder = state_.disc()->source.path();
    // What was written is settled: a failing scan after it is a warning, never its failure.
    try {
        // The asker always returns the same folder, so no choice is put to the user.
        scanDisc(state_, [&] { return std::optional<std::string>(folder); });
    } catch (const std::exception& e) {
        state_.appendWarning(failed + e.what());
    }
}

void Editor::restoreFromBackups() {
    // The restored files are named before the restore changes the disc and the rescan replaces the
    // scanned state.
    const std::string restored = restoredText(restorableFiles(state_));
    const std::vector<std::string> warnings = editing::restoreFromBackups(state_);
    rescan(kRescanAfterRestoreFailed);
    // The restore's warnings are appended after the rescan, following any warning the rescan
    // itself added.
    for (const std::string& warning : warnings) state_.appendWarning(warning);
    state_.appendLog(kRestored + restored);
}

bool Editor::undo() {
    const UndoResult result = undoLastWrite(state_);
    rescan(kRescanFailed);
    for (const std::string& warning : result.warnings) state_.appendWarning(warning);
    // A recovered interrupted write is reported on its own and returns true whatever `undone`
    // holds.
    if (result.recovered) {
        state_.appendLog(txn::kInterruptedWriteUndone);
        return true;
    }
    state_.appendLog(result.undone ? kUndone : kAlreadyUndone);
    return result.undone;
}

}  // namespace editing
