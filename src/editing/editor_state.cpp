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

void EditorState::setListEnabled(int k, bool enabled) {
    StreamList& target = lists_.at(k - 1);
    if (target.enabled == enabled) return;
    target.enabled = enabled;
    changed();
}

void EditorState::selectCode(int k, const std::string& code) {
    checkCode(code);
    StreamList& target = lists_.at(k - 1);
    if (target.code == code) return;
    target.code = code;
    changed();
}

void EditorState::selectPurpose(int k, int purpose) {
    StreamList& target = lists_.at(k - 1);
    if (target.purpose == purpose) return;
    target.purpose = purpose;
    changed();
}

void EditorState::loadList(int k, const StreamList& read) {
    StreamList& target = lists_.at(k - 1);
    if (target == read) return;
    target = read;
    changed();
}

void EditorState::selectSubtitleCode(int k, const std::string& code) {
    checkCode(code);
    StreamList& target = subtitles_.at(k - 1);
    if (target.code == code) return;
    target.code = code;
    changed();
}

void EditorState::selectSubtitlePurpose(int k, int purpose) {
    StreamList& target = subtitles_.at(k - 1);
    if (target.purpose == purpose) return;
    target.purpose = purpose;
    changed();
}

void EditorState::loadSubtitle(int k, const StreamList& read) {
    StreamList& target = subtitles_.at(k - 1);
    if (target == read) return;
    target = read;
    changed();
}

void EditorState::setSubtitleCountText(const std::string& text) {
    if (subtitleCountText_ == text) return;
    subtitleCountText_ = text;
    changed();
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

void EditorState::setDisc(std::shared_ptr<const ScannedDisc> disc) {
    disc_ = std::move(disc);
    changed();
}

void EditorState::setTitleSet(int number) {
    if (titleSet_ == number) return;
    titleSet_ = number;
    changed();
}

void EditorState::setScanComplete(bool complete) {
    if (scanComplete_ == complete) return;
    scanComplete_ = complete;
    changed();
}

void EditorState::resetLists() {
    for (int k = 1; k <= kLists; ++k) loadList(k, {});
    for (int k = 1; k <= kSubtitleLists; ++k) loadSubtitle(k, {});
}

}  // namespace editing
