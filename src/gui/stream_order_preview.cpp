#include "stream_order_preview.h"

#include <QThread>
#include <memory>
#include <string>

#include "editing/stream_order.h"

namespace gui {

StreamOrderPreview::StreamOrderPreview(editing::EditorState& state, QObject* parent)
    : QObject(parent), state_(state) {}

void StreamOrderPreview::request() {
    const editing::StreamOrder order = editing::streamOrderOf(state_);
    const std::shared_ptr<const editing::ScannedDisc> disc = state_.disc();
    const int titleSet = state_.titleSet();
    if (!order.any() || !disc) return;
    auto line = std::make_shared<std::string>();
    QThread* thread = QThread::create([line, order, disc, titleSet] {
        *line = editing::describeStreamOrder(order, *disc, titleSet);
    });
    // Back on the window's thread, and not at all once the preview is gone.
    connect(thread, &QThread::finished, this, [this, line, order, disc, titleSet] {
        // An order that no command notices needs no word in the log.
        if (line->empty() || *line == editing::remapLine(0, 0) || state_.disc() != disc ||
            state_.titleSet() != titleSet || editing::streamOrderOf(state_) != order) {
            return;
        }
        state_.appendLog(*line);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace gui
