#include "cli/library_fault.h"

#include "ifo/image_source.h"
#include "txn/refusal.h"

namespace cli {

void describeFault(const std::exception& error, DiscLine& line) {
    line.message = error.what();
    line.status = DiscLine::kFailed;
    line.code = "failed";
    const auto* fault = dynamic_cast<const ifo::Error*>(&error);
    if (!fault) return;
    line.file = fault->file();
    line.code = fault->errorCode();
    if (dynamic_cast<const txn::WriteRefused*>(fault) ||
        dynamic_cast<const ifo::ImageRefused*>(fault)) {
        line.status = DiscLine::kRefused;
    }
}

}  // namespace cli
