#include "editing/editor.h"

#include <utility>

#include "editing/write.h"

namespace editing {

Editor::Editor(MessageHook showMessage) : showMessage_(std::move(showMessage)) {
    state_.onCountTextChange = [this] { applyCountRule(state_, showMessage_); };
}

void Editor::scan(const FolderAsker& askFolder) { scanDisc(state_, askFolder); }

void Editor::write() { writeChanges(state_); }

}  // namespace editing
