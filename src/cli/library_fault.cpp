/*
 * Records on a disc's line the exception that stopped its step. The message always goes in, and
 * the status starts as failed. Only an ifo::Error can add a file name or turn the line into a
 * refusal. A write refusal gets a short word, chosen by comparing its message with the refusal
 * texts of the transaction and editing code. An image refusal gets "image".
 */
#include "cli/library_fault.h"

#include "editing/disc_place.h"
#include "editing/stream_order.h"
#include "editing/write.h"
#include "ifo/image_source.h"
#include "txn/refusal.h"
#include "txn/transaction.h"

namespace cli {

namespace {

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// Some texts are compared whole and others only by their start, since those messages begin with
// the shared refusal text and go on with details. Any message that matches none of them falls back
// to the general word "refused".
std::string refusalCode(const std::string& message) {
    if (message == txn::kRefuseBusy) return "busy";
    if (message == txn::kRefuseStale) return "stale";
    if (startsWith(message, editing::kRefuseDamaged)) return "damaged";
    if (startsWith(message, editing::kRefuseBackup)) return "backup";
    if (startsWith(message, editing::kRefuseReorder) ||
        startsWith(message, editing::kRefuseReorderVob)) {
        return "reorder";
    }
    if (message == txn::kRefuseLink || message == txn::kRefuseLinked) return "link";
    if (message == editing::kCopyReadOnlyDisc || message == editing::kCopyReadOnlyImage) {
        return "read-only";
    }
    if (message == txn::kJournalOnReadOnly) return "journal";
    return "refused";
}

}  // namespace

void describeFault(const std::exception& error, DiscLine& line) {
    line.message = error.what();
    line.status = DiscLine::kFailed;
    line.code = "failed";
    const auto* fault = dynamic_cast<const ifo::Error*>(&error);
    if (!fault) return;
    line.file = fault->file();
    // Any other ifo::Error keeps the "failed" status and code but still names its file; an
    // exception outside ifo::Error leaves the file empty.
    if (dynamic_cast<const txn::WriteRefused*>(fault)) {
        line.status = DiscLine::kRefused;
        line.code = refusalCode(line.message);
    } else if (dynamic_cast<const ifo::ImageRefused*>(fault)) {
        line.status = DiscLine::kRefused;
        line.code = "image";
    }
}

}  // namespace cli
