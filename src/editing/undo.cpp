#include "editing/undo.h"

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/refusal_codes.h"
#include "editing/write.h"
#include "ifo/image_source.h"
#include "txn/record_codec.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

enum class Held { kAfter, kBefore, kNeither, kBoth };

// Which state of the record the member's bytes hold, `located` as the disc lays it out now. A
// member the write left as it was holds both, and says nothing of the others. A file whose
// length the write changed is judged by its hashes and its length.
Held heldBy(txn::Session& session, const txn::UndoRecord& record, std::size_t m,
            const txn::Member& located) {
    const txn::UndoRecord::File& file = record.files[m];
    const std::uint64_t afterLength =
        txn::memberAfter(file.member, static_cast<std::uint32_t>(m), record.resizes).length;
    const bool resized = afterLength != file.member.length;
    if (file.hashed) {
        if (file.afterHash == file.beforeHash && !resized) return Held::kBoth;
        const ifo::Bytes bytes = session.read(located);
        const std::uint64_t hash = txn::fnv1a(bytes.data(), bytes.size());
        if (located.length == afterLength && hash == file.afterHash) return Held::kAfter;
        return located.length == file.member.length && hash == file.beforeHash ? Held::kBefore
                                                                               : Held::kNeither;
    }
    if (resized) return Held::kNeither;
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
    if (!state.disc()) throw txn::WriteRefused(code::kNoMovie, kRefuseNoMovie);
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
    if (!found) throw txn::WriteRefused(code::kNothingToUndo, kNothingToUndo, disc);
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

    // The record is a claim too: each member must be one of the disc's own files, where the
    // disc lays it out now, of its length before the write or after it.
    std::vector<txn::Member> members;
    std::vector<txn::Member> locatedNow;
    for (std::size_t m = 0; m < record.files.size(); ++m) {
        const txn::Member& before = record.files[m].member;
        members.push_back(txn::memberAfter(before, static_cast<std::uint32_t>(m), record.resizes));
        const std::optional<txn::Member> located =
            place.locate ? place.locate(before.name) : std::nullopt;
        if (located != before && located != members.back())
            throw txn::WriteRefused(code::kUndoChanged, kUndoRefused, shown(before));
        locatedNow.push_back(*located);
    }

    bool allAfter = true, allBefore = true;
    for (std::size_t m = 0; m < record.files.size(); ++m) {
        const Held held = heldBy(session, record, m, locatedNow[m]);
        if (held == Held::kNeither)
            throw txn::WriteRefused(code::kUndoChanged, kUndoRefused, shown(members[m]));
        allAfter &= held == Held::kAfter || held == Held::kBoth;
        allBefore &= held == Held::kBefore || held == Held::kBoth;
    }
    UndoResult result;
    if (!allAfter) {
        if (!allBefore) throw txn::WriteRefused(code::kUndoChanged, kUndoRefused, disc);
        // An undo cut off after its commit: done, only its record was left.
        store.remove(found->first);
        return result;
    }
    std::vector<txn::Change> back;
    for (const txn::Change& change : record.changes)
        back.push_back({change.member, change.position, change.after, change.before});
    std::vector<txn::Resize> backResizes;
    for (const txn::Resize& resize : record.resizes)
        backResizes.push_back(
            {resize.member, record.files[resize.member].member.length, resize.tail});
    const txn::Committed committed = session.commit(members, back, nullptr, disc, backResizes);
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
