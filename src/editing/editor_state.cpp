#include "editing/editor_state.h"

#include <stdexcept>

namespace editing {

bool isLanguageCodeShape(const std::string& code) {
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

namespace {

void checkCode(const std::string& code) {
    if (!code.empty() && !isLanguageCodeShape(code)) {
        throw std::invalid_argument("not a language code: " + code);
    }
}

}  // namespace

void EditorState::changed() {
    if (onChange) onChange();
}

void EditorState::setListEnabled(int k, bool enabled) { update(lists_.at(k - 1).enabled, enabled); }

void EditorState::selectCode(int k, const std::string& code) {
    checkCode(code);
    update(lists_.at(k - 1).code, code);
}

void EditorState::selectPurpose(int k, int purpose) { update(lists_.at(k - 1).purpose, purpose); }

void EditorState::loadList(int k, const StreamList& read) { update(lists_.at(k - 1), read); }

void EditorState::selectSubtitleCode(int k, const std::string& code) {
    checkCode(code);
    update(subtitles_.at(k - 1).code, code);
}

void EditorState::selectSubtitlePurpose(int k, int purpose) {
    update(subtitles_.at(k - 1).purpose, purpose);
}

void EditorState::loadSubtitle(int k, const StreamList& read) {
    update(subtitles_.at(k - 1), read);
}

void EditorState::setSubtitleCountText(const std::string& text) {
    update(subtitleCountText_, text);
}

void EditorState::setCountText(const std::string& text) {
    if (countText_ == text) return;
    loadCountText(text);
}

void EditorState::loadCountText(const std::string& text) {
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

void EditorState::appendWarning(const std::string& line) {
    warnings_.push_back(line);
    appendLog(line);
}

void EditorState::clearWarnings() {
    warnings_.clear();
    changed();
}

void EditorState::setMovieIfoFile(const std::string& name) { update(movieIfoFile_, name); }

void EditorState::setCurrentFolder(const std::string& folder) { update(currentFolder_, folder); }

void EditorState::setDisc(std::shared_ptr<const ScannedDisc> disc) {
    disc_ = std::move(disc);
    changed();
}

void EditorState::setTitleSet(int number) { update(titleSet_, number); }

void EditorState::setScanComplete(bool complete) { update(scanComplete_, complete); }

void EditorState::resetLists() {
    for (int k = 1; k <= kLists; ++k) loadList(k, {});
    for (int k = 1; k <= kSubtitleLists; ++k) loadSubtitle(k, {});
}

}  // namespace editing
