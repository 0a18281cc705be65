#include "editing/undo.h"

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/write.h"
#include "ifo/image_source.h"
#include "txn/record_codec.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

enum class Held { kAfter, kBefore, kNeither, kBoth };

// Which state of the record the member's bytes hold. A member the write left as it was holds
// both, and says nothing of the others.
Held heldBy(txn::Session& session, const txn::UndoRecord& record, std::size_t m) {
    const txn::UndoRecord::File& file = record.files[m];
    if (file.hashed) {
        if (file.afterHash == file.beforeHash) return Held::kBoth;
        const ifo::Bytes bytes = session.read(file.member);
        const std::uint64_t hash = txn::fnv1a(bytes.data(), bytes.size());
        if (hash == file.afterHash) return Held::kAfter;
        return hash == file.beforeHash ? Held::kBefore : Held::kNeither;
    }
    bool after = true, before = true;
    for (const txn::Change& change : record.changes) {
        if (change.member != m) continue;
        const ifo::Bytes now = session.read(file.member, change.position, change.after.size());
        after &= now == change.after;
        before &= now == change.before;
    }
    if (after && before) return Held::kBoth;
    return after ? Held::kAfter : before ? Held::kBefore : Held::kNeither;
}

}  // namespace

UndoResult undoLastWrite(const EditorState& state) {
    if (!state.disc()) throw txn::WriteRefused(kRefuseNoMovie);
    const ifo::DiscSource source = openDisc(state.storage(), state.disc()->source.path());
    txn::UndoStore store(state.storage(), state.undoRoot());
    return undoLastWrite(state.storage(), placeOf(source), store,
                         txn::UndoStore::canonicalDisc(source.path()));
}

UndoResult undoLastWrite(txn::Storage& storage, const txn::DiscPlace& place, txn::UndoStore& store,
                         const std::string& disc) {
    txn::Session session = openWritable(storage, place, &store);
    if (session.recovered()) {
        UndoResult rolledBack;
        rolledBack.recovered = true;
        rolledBack.warnings = session.recoveryWarnings();
        return rolledBack;
    }
    const auto found = store.last(disc);
    if (!found) throw txn::WriteRefused(kNothingToUndo, disc);
    txn::UndoRecord record = found->second;
    // The image as it is called now.
    if (place.image) {
        for (txn::UndoRecord::File& file : record.files) file.member.container = place.lockFile;
    }
    const auto shown = [&](const txn::Member& member) {
        return place.image ? ifo::joinPath(ifo::joinPath(place.folder, place.lockFile),
                                           ifo::imageMemberPath(member.name))
                           : ifo::joinPath(place.folder, member.name);
    };

    std::vector<txn::Member> members;
    bool allAfter = true, allBefore = true;
    for (std::size_t m = 0; m < record.files.size(); ++m) {
        members.push_back(record.files[m].member);
        const Held held = heldBy(session, record, m);
        if (held == Held::kNeither) throw txn::WriteRefused(kUndoRefused, shown(members[m]));
        allAfter &= held == Held::kAfter || held == Held::kBoth;
        allBefore &= held == Held::kBefore || held == Held::kBoth;
    }
    UndoResult result;
    if (!allAfter) {
        if (!allBefore) throw txn::WriteRefused(kUndoRefused, disc);
        // An undo cut off after its commit: done, only its record was left.
        store.remove(found->first);
        return result;
    }
    std::vector<txn::Change> back;
    for (const txn::Change& change : record.changes)
        back.push_back({change.member, change.position, change.after, change.before});
    const txn::Committed committed = session.commit(members, back, nullptr, disc);
    result.undone = true;
    result.warnings = committed.warnings;
    // Unless the commit is known durable, the record stays: should a power cut bring the
    // journal back, the next scan puts the write back, and its record must still undo it;
    // otherwise the next undo finds the record undone already and drops it.
    if (!committed.warnings.empty()) return result;
    try {
        store.remove(found->first);
    } catch (const ifo::Error& e) {
        result.warnings.push_back(kRecordNotDropped + e.what());
    }
    return result;
}

}  // namespace editing
