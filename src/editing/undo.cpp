#include "editing/undo.h"

#include "editing/record_codec.h"
#include "editing/refusal.h"
#include "editing/undo_store.h"
#include "editing/write.h"

namespace editing {

void undoLastWrite(const EditorState& state) {
    if (!state.disc()) throw WriteRefused(kRefuseNoMovie);
    const ifo::DiscSource source = ifo::DiscSource::folder(state.disc()->source.path());
    const UndoStore store;
    const auto found = store.last(UndoStore::canonicalFolder(source.path()));
    if (!found) throw WriteRefused(kNothingToUndo, source.path());
    const UndoRecord& record = found->second;

    const DiscLock lock = DiscLock::take(source);
    recoverInterruptedWrite(source, &lock);
    std::vector<std::string> names;
    for (const UndoRecord::File& file : record.files) names.push_back(file.name);
    WriteSession session = WriteSession::open(source, names, lock);
    for (std::size_t f = 0; f < session.count(); ++f) {
        const ifo::Bytes& bytes = session.contents(f);
        if (!session.file(f).identity().sameFile(record.files[f].identity) ||
            fnv1a(bytes.data(), bytes.size()) != record.files[f].contentHash) {
            throw WriteRefused(kUndoRefused, session.file(f).path());
        }
    }
    std::vector<Patch> patches;
    for (auto change = record.changes.rbegin(); change != record.changes.rend(); ++change) {
        patches.push_back({change->file, change->position, change->before});
    }
    session.apply(patches, source.journalPath());
    store.remove(found->first);
}

}  // namespace editing
