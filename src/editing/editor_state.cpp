#include "editing/editor_state.h"

#include <stdexcept>

namespace editing {

std::string codeToWrite(const LanguageList& list) {
    if (list.item == kRussian) return "ru";
    if (list.item == kEnglish) return "en";
    return list.chosenCode;
}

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
    if (target.item == item && target.chosenCode.empty()) return;
    target.item = item;
    target.chosenCode.clear();
    changed();
}

void EditorState::selectCode(int k, const std::string& code) {
    const bool letters =
        code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
    if (!letters) throw std::invalid_argument("not a language code: " + code);
    if (code == "ru" || code == "en") {
        selectItem(k, code == "ru" ? kRussian : kEnglish);
        return;
    }
    LanguageList& target = lists_.at(k - 1);
    target.item = kNotSet;
    target.chosenCode = code;
    changed();
}

void EditorState::setReadCode(int k, const std::string& code) {
    LanguageList& target = lists_.at(k - 1);
    if (target.readCode == code) return;
    target.readCode = code;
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
