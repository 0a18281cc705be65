/*
 * Holds the editor's lists and fields, raising onChange through update only when a value actually
 * differs. Stream positions are 1-based and go through std::array::at, so a position outside 1 … 8
 * or 1 … 32 throws out_of_range. Reordering rotates the lists while each list's `from` keeps its
 * scanned number, which lets audioReordered and subtitlesReordered compare against the disc.
 * orderWritten then makes the current order the scanned one.
 */
#include "editing/editor_state.h"

#include <algorithm>
#include <stdexcept>

namespace editing {

bool isLanguageCodeShape(const std::string& code) {
    // This is a plain ASCII range check, so upper-case letters are rejected whatever the locale.
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

namespace {

void checkCode(const std::string& code) {
    // An empty code is accepted; it stands for "Не задан".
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
    // Equal text returns here, so onCountTextChange runs only on a real change; loadCountText
    // skips this check.
    if (countText_ == text) return;
    loadCountText(text);
}

void EditorState::loadCountText(const std::string& text) {
    countText_ = text;
    // onChange runs before onCountTextChange, so the count rule sees the new text already stored.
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
    // The warning also becomes a log line, and appendLog raises the one onChange.
    appendLog(line);
}

void EditorState::clearWarnings() {
    // With nothing to clear, no notification is raised.
    if (warnings_.empty()) return;
    warnings_.clear();
    changed();
}

void EditorState::setMovieIfoFile(const std::string& name) { update(movieIfoFile_, name); }

void EditorState::setCurrentFolder(const std::string& folder) { update(currentFolder_, folder); }

void EditorState::setDisc(std::shared_ptr<const ScannedDisc> disc) {
    // There is no equality check here: setting the same pointer still notifies.
    disc_ = std::move(disc);
    changed();
}

void EditorState::setTitleSet(int number) { update(titleSet_, number); }

void EditorState::setScanComplete(bool complete) { update(scanComplete_, complete); }

void EditorState::resetLists() {
    // Loading a default StreamList leaves each list disabled, with no code and a `from` of 0.
    for (int k = 1; k <= kLists; ++k) loadList(k, {});
    for (int k = 1; k <= kSubtitleLists; ++k) loadSubtitle(k, {});
    update(audioDefault_, false);
    update(subtitleDefault_, false);
    update(subtitleHidden_, false);
}

namespace {

template <typename Lists>
bool moved(Lists& lists, int k, int to) {
    const auto n = static_cast<int>(lists.size());
    // Both positions are checked before rotating, since the iterators below are unchecked.
    if (k < 1 || k > n || to < 1 || to > n) throw std::out_of_range("no such stream position");
    if (k == to) return false;
    const auto at = lists.begin();
    if (to < k) {
        // Moving forward rotates [to-1, k) so the element at k-1 lands at to-1. For example, k=4
        // and to=2 on ABCDE turns BCD into DBC, giving ADBCE.
        std::rotate(at + (to - 1), at + (k - 1), at + k);
    } else {
        // Moving back rotates [k-1, to) left by one. For example, k=2 and to=4 on ABCDE turns BCD
        // into CDB, giving ACDBE.
        std::rotate(at + (k - 1), at + k, at + to);
    }
    return true;
}

template <typename Lists>
bool inScannedOrder(const Lists& lists) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // A `from` of 0 is a list no scan loaded, and it never counts as out of order.
        if (lists[i].from != 0 && lists[i].from != static_cast<int>(i + 1)) return false;
    }
    return true;
}

}  // namespace

void EditorState::moveList(int k, int to) {
    if (moved(lists_, k, to)) changed();
}

void EditorState::moveSubtitle(int k, int to) {
    if (moved(subtitles_, k, to)) changed();
}

void EditorState::makeDefaultAudio(int k) {
    // The result of moved is ignored: a stream already at position 1 still sets the flag and
    // notifies.
    moved(lists_, k, 1);
    audioDefault_ = true;
    changed();
}

void EditorState::makeDefaultSubtitle(int k) {
    moved(subtitles_, k, 1);
    subtitleDefault_ = true;
    // A default subtitle and a hidden subtitle at start exclude each other.
    subtitleHidden_ = false;
    changed();
}

void EditorState::hideSubtitleAtStart(bool hidden) {
    // The default flag is cleared without its own notification; update notifies when hidden
    // changes, and it must change whenever the default was set.
    if (hidden) subtitleDefault_ = false;
    update(subtitleHidden_, hidden);
}

void EditorState::orderWritten() {
    for (std::size_t i = 0; i < lists_.size(); ++i) lists_[i].from = static_cast<int>(i + 1);
    for (std::size_t i = 0; i < subtitles_.size(); ++i) {
        subtitles_[i].from = static_cast<int>(i + 1);
    }
    // Once written, the chosen defaults are part of the disc's order, so the flags are cleared.
    audioDefault_ = subtitleDefault_ = subtitleHidden_ = false;
    changed();
}

bool audioReordered(const EditorState& state) {
    // A chosen default counts even when the order equals the scanned one, for example when making
    // stream 1 the default.
    return state.audioDefaultChosen() || !inScannedOrder(state.lists());
}

bool subtitlesReordered(const EditorState& state) {
    return state.subtitleDefaultChosen() || !inScannedOrder(state.subtitles());
}

void EditorState::useStorage(txn::Storage& storage, std::string undoRoot) {
    // The storage is held by pointer, not owned, so it must outlive the state.
    storage_ = &storage;
    undoRoot_ = std::move(undoRoot);
}

}  // namespace editing
