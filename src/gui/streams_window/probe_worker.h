#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editing/disc.h"
#include "media/probe.h"

namespace gui {

// Runs the VOB probe of one title set on the thread it is moved to. The disc it reads from is
// the scan's, shared and never changed; the result is read once `done` has been received.
class ProbeWorker : public QObject {
    Q_OBJECT
  public:
    ProbeWorker(std::shared_ptr<const editing::ScannedDisc> disc, int titleSet);

    // Stops the reading at the next block run; safe from any thread.
    void cancel() { cancelled_ = true; }
    // Called on the worker's thread after each run of blocks, before the cancel is looked at:
    // tests hold the probe there.
    std::function<void(std::uint64_t read)> afterRead;

    // Set when `done` is raised: the result (none when cancelled or failed), the error text.
    const std::optional<media::ProbeResult>& result() const { return result_; }
    const std::string& error() const { return error_; }
    const std::shared_ptr<const editing::ScannedDisc>& disc() const { return disc_; }
    int titleSet() const { return titleSet_; }

  public slots:
    void run();

  signals:
    void progressed(qulonglong read, qulonglong total);
    void done(qulonglong read, qulonglong total);

  private:
    std::shared_ptr<const editing::ScannedDisc> disc_;
    int titleSet_;
    std::atomic<bool> cancelled_{false};
    std::optional<media::ProbeResult> result_;
    std::string error_;
};

}  // namespace gui
