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

void Editor::write() { writeChanges(state_); }

void Editor::undo() {
    undoLastWrite(state_);
    const std::string folder = state_.disc()->source.path();
    scanDisc(state_, [&] { return std::optional<std::string>(folder); });
    state_.appendLog(kUndone);
}

}  // namespace editing
