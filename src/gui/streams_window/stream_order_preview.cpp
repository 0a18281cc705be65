/*
 * request takes a snapshot of the state's stream order, disc and title set. It builds the remap
 * and player-start lines on a new QThread, then appends them to the state's log from the finished
 * handler on this object's thread. The lines travel through a shared_ptr held by both lambdas, and
 * the thread deletes itself once finished.
 */
#include "streams_window/stream_order_preview.h"

#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "editing/stream_order.h"

namespace gui {

StreamOrderPreview::StreamOrderPreview(editing::EditorState& state, QObject* parent)
    : QObject(parent), state_(state) {}

void StreamOrderPreview::request() {
    const editing::StreamOrder order = editing::streamOrderOf(state_);
    const std::shared_ptr<const editing::ScannedDisc> disc = state_.disc();
    const int titleSet = state_.titleSet();
    // Nothing starts when order.any() is false or no disc is loaded.
    if (!order.any() || !disc) return;
    auto lines = std::make_shared<std::vector<std::string>>();
    txn::Storage* storage = &state_.storage();
    QThread* thread = QThread::create([lines, storage, order, disc, titleSet] {
        // An order that no command notices needs no word in the log.
        const std::string remap = editing::describeStreamOrder(*storage, order, *disc, titleSet);
        if (!remap.empty() && remap != editing::remapLine(0, 0)) lines->push_back(remap);
        for (const std::string& line :
             editing::playerStartLines(editing::playerStarts(*storage, order, *disc, titleSet))) {
            lines->push_back(line);
        }
    });
    // Back on the window's thread, and not at all once the preview is gone.
    connect(thread, &QThread::finished, this, [this, lines, order, disc, titleSet] {
        // Each finished thread checks on its own, so two requests for the same order both log
        // their lines.
        if (state_.disc() != disc || state_.titleSet() != titleSet ||
            editing::streamOrderOf(state_) != order) {
            return;
        }
        for (const std::string& line : *lines) state_.appendLog(line);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace gui
