#include "editing/editor_state.h"

namespace editing {

void EditorState::changed() {
    if (onChange) onChange();
}

void EditorState::setListEnabled(int k, bool enabled) {
    LanguageList& target = lists_.at(k - 1);
    if (target.enabled == enabled) return;
    target.enabled = enabled;
    changed();
}

void EditorState::selectItem(int k, int item) {
    LanguageList& target = lists_.at(k - 1);
    if (target.item == item) return;
    target.item = item;
    changed();
}

void EditorState::setCountText(const std::string& text) {
    if (countText_ == text) return;
    countText_ = text;
    changed();
    if (onCountTextChange) onCountTextChange();
}

void EditorState::clearLog() {
    log_.clear();
    changed();
}

void EditorState::appendLog(const std::string& line) {
    log_.push_back(line);
    changed();
}

void EditorState::setMovieIfoFile(const std::string& name) {
    if (movieIfoFile_ == name) return;
    movieIfoFile_ = name;
    changed();
}

void EditorState::setCurrentFolder(const std::string& folder) {
    if (currentFolder_ == folder) return;
    currentFolder_ = folder;
    changed();
}

void EditorState::setScanComplete(bool complete) {
    if (scanComplete_ == complete) return;
    scanComplete_ = complete;
    changed();
}

}  // namespace editing
