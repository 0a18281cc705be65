#include "editing/undo.h"

#include "editing/write.h"
#include "txn/record_codec.h"
#include "txn/recovery.h"
#include "txn/refusal.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

// Whether every file of the session holds what `hash` of its record says.
template <typename Hash>
bool filesHold(txn::WriteSession& session, const txn::UndoRecord& record, Hash hash,
               std::size_t* firstOther = nullptr) {
    for (std::size_t f = 0; f < session.count(); ++f) {
        const ifo::Bytes& bytes = session.contents(f);
        if (!session.file(f).identity().sameFile(record.files[f].identity) ||
            txn::fnv1a(bytes.data(), bytes.size()) != hash(record.files[f])) {
            if (firstOther) *firstOther = f;
            return false;
        }
    }
    return true;
}

}  // namespace

void undoLastWrite(const EditorState& state) {
    if (!state.disc()) throw txn::WriteRefused(kRefuseNoMovie);
    const ifo::DiscSource source = ifo::DiscSource::open(state.disc()->source.path());
    const txn::UndoStore store;
    const txn::DiscLock lock = txn::DiscLock::take(source);
    txn::recoverInterruptedWrite(source, &lock);
    for (;;) {
        const auto found = store.last(txn::UndoStore::canonicalFolder(source.path()));
        if (!found) throw txn::WriteRefused(kNothingToUndo, source.path());
        const txn::UndoRecord& record = found->second;
        std::vector<std::string> names;
        for (const txn::UndoRecord::File& file : record.files) names.push_back(file.name);
        txn::WriteSession session = txn::WriteSession::open(source, names, lock);
        std::size_t changed = 0;
        if (!filesHold(
                session, record, [](const auto& f) { return f.contentHash; }, &changed)) {
            // An undo whose record outlived it (its removal failed or was interrupted) is done.
            if (filesHold(session, record, [](const auto& f) { return f.beforeHash; })) {
                store.remove(found->first);
                continue;
            }
            throw txn::WriteRefused(kUndoRefused, session.file(changed).path());
        }
        std::vector<txn::Patch> patches;
        for (auto change = record.changes.rbegin(); change != record.changes.rend(); ++change) {
            patches.push_back({change->file, change->position, change->before});
        }
        session.apply(patches, source.journalPath());
        try {
            store.remove(found->first);
        } catch (const ifo::Error&) {
            // The files are restored; the next undo sees that and passes the record by.
        }
        return;
    }
}

}  // namespace editing
