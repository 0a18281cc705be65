#include "editing/editor.h"

#include <utility>

#include "editing/undo.h"
#include "editing/write.h"

namespace editing {

Editor::Editor(MessageHook showMessage) : showMessage_(std::move(showMessage)) {
    state_.onCountTextChange = [this] { applyCountRule(state_, showMessage_); };
}

void Editor::scan(const FolderAsker& askFolder) { scanDisc(state_, askFolder); }

void Editor::selectTitleSet(int number) { loadTitleSet(state_, number); }

bool Editor::write() { return writeChanges(state_); }

bool Editor::undo() {
    const UndoResult result = undoLastWrite(state_);
    const std::string folder = state_.disc()->source.path();
    // The undo is settled: a failing scan after it is a warning, never its failure.
    try {
        scanDisc(state_, [&] { return std::optional<std::string>(folder); });
    } catch (const std::exception& e) {
        state_.appendWarning(kRescanFailed + e.what());
    }
    for (const std::string& warning : result.warnings) state_.appendWarning(warning);
    if (result.recovered) {
        state_.appendLog(txn::kInterruptedWriteUndone);
        return true;
    }
    state_.appendLog(result.undone ? kUndone : kAlreadyUndone);
    return result.undone;
}

}  // namespace editing
