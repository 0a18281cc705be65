/*
 * Keeps the label in step with where the player starts for the current disc, title set and stream
 * order. follow compares a snapshot from now() with the last one and, on a change, clears the
 * label and starts a one-off thread that joins the start lines with "; "; its text is shown only
 * if now() still equals that snapshot when the thread ends.
 */
#include "streams_window/player_start_label.h"

#include <QThread>
#include <string>
#include <vector>

namespace gui {

PlayerStartLabel::PlayerStartLabel(editing::EditorState& state, QWidget* parent)
    : QLabel(parent), state_(state) {}

PlayerStartLabel::Shown PlayerStartLabel::now() const {
    return {state_.disc(), state_.titleSet(), editing::streamOrderOf(state_)};
}

void PlayerStartLabel::follow() {
    const Shown wanted = now();
    if (shown_ == wanted) return;
    // Recorded before the search, so a repeat call with the same state starts no second thread.
    shown_ = wanted;
    clear();
    setToolTip({});
    if (!wanted.disc || wanted.titleSet == 0) return;
    auto text = std::make_shared<std::string>();
    txn::Storage* storage = &state_.storage();
    // The thread works on copies and the storage pointer; the label is touched only in the
    // finished handler.
    QThread* thread = QThread::create([text, storage, wanted] {
        for (const std::string& line : editing::playerStartLines(
                 editing::playerStarts(*storage, wanted.order, *wanted.disc, wanted.titleSet))) {
            *text += (text->empty() ? "" : "; ") + line;
        }
    });
    // Back on the window's thread, and not at all once the label is gone.
    connect(thread, &QThread::finished, this, [this, text, wanted] {
        if (now() != wanted) return;
        const QString shown = QString::fromStdString(*text);
        setText(shown);
        setToolTip(shown);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace gui
