/*
 * Runs media::probeTitleSet for one title set of the shared scanned disc and reports through two
 * signals. progressed goes out at most once per thousandth of the way. done goes out at the end of
 * run, whether the probe finished, threw a std::exception or was cancelled. A cancel or a caught
 * exception leaves the result empty, and an exception's text becomes the error; both are set
 * before done is emitted.
 */
#include "streams_window/probe_worker.h"

#include "editing/error_text.h"

namespace gui {

ProbeWorker::ProbeWorker(std::shared_ptr<const editing::ScannedDisc> disc, int titleSet)
    : disc_(std::move(disc)), titleSet_(titleSet) {}

void ProbeWorker::run() {
    std::uint64_t read = 0;
    std::uint64_t total = 0;
    try {
        const editing::ScannedTitleSet* set = disc_->titleSet(titleSet_);
        if (!set) throw std::runtime_error("Нет VTS сета для проверки VOB");
        const ifo::CheckedBytes vts(set->ifo.bytes, disc_->source.displayPath(set->ifo.name));
        // The window hears of every thousandth of the way, not of every read.
        std::uint64_t shown = ~std::uint64_t{0};
        result_ = media::probeTitleSet(disc_->source.path(), titleSet_, vts,
                                       [&](std::uint64_t r, std::uint64_t t) {
                                           read = r;
                                           total = t;
                                           if (afterRead) afterRead(r);
                                           if (cancelled_) return false;
                                           // A zero total counts as finished (1000). shown starts
                                           // at the largest 64-bit value, so the first report goes
                                           // out.
                                           const std::uint64_t step = t ? r * 1000 / t : 1000;
                                           if (step != shown) {
                                               shown = step;
                                               emit progressed(r, t);
                                           }
                                           return true;
                                       });
        if (cancelled_) result_.reset();
    } catch (const std::exception& e) {
        result_.reset();
        error_ = editing::errorBoxText(e.what());
    }
    emit done(read, total);
}

}  // namespace gui
