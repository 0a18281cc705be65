/*
 * Undoes a batch's writes one entry at a time, newest first, turning each into a DiscLine. An
 * entry is undone only when its record is still the last one the undo store holds for its disc;
 * otherwise it is skipped with a reason. An exception from opening or undoing becomes a refused or
 * failed line through describeFault, so one bad disc does not stop the rest.
 */
#include "cli/library_undo.h"

#include "cli/library_fault.h"
#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/undo.h"
#include "ifo/disc_source.h"
#include "txn/undo_store.h"

namespace cli {

namespace {

const std::string kNotLast =
    "После записи этого пакета диск записывали ещё раз, или её уже отменили: отменяется только "
    "последняя запись диска, эта оставлена";
const std::string kNoRecord = "Сведения для отмены этой записи не были сохранены";

DiscLine undoOne(const BatchEntry& entry) {
    DiscLine line;
    line.path = entry.disc;
    line.titleSet = entry.titleSet;
    try {
        if (entry.record.empty()) {
            line.status = DiscLine::kSkipped;
            line.code = "no-record";
            line.message = kNoRecord;
            return line;
        }
        const ifo::DiscSource source = editing::openDisc(txn::posixStorage(), entry.disc);
        // The store is looked up by the name canonicalDisc derives from the opened source's path,
        // not by the entry's path as the batch gave it.
        const std::string disc = txn::UndoStore::canonicalDisc(source.path());
        txn::UndoStore store;
        const auto last = store.last(disc);
        if (!last || last->first != entry.record) {
            line.status = DiscLine::kSkipped;
            line.code = "not-last";
            line.message = kNotLast;
            return line;
        }
        const editing::UndoResult result =
            editing::undoLastWrite(txn::posixStorage(), editing::placeOf(source), store, disc);
        // A result that undid nothing is reported as unchanged, with any warnings from the undo
        // kept as notes.
        line.status = result.undone ? DiscLine::kUndone : DiscLine::kUnchanged;
        line.notes = result.warnings;
    } catch (const std::exception& e) {
        describeFault(e, line);
    }
    return line;
}

}  // namespace

std::vector<DiscLine> undoBatch(const std::vector<BatchEntry>& entries) {
    std::vector<DiscLine> lines;
    // Reverse order matters when two entries concern the same disc: the later write has to be
    // undone first, because only a disc's last record passes the check.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        lines.push_back(undoOne(*entry));
    }
    return lines;
}

}  // namespace cli
