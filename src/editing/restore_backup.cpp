#include "editing/restore_backup.h"

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/refusal_codes.h"
#include "editing/write.h"
#include "txn/changes.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace editing {

namespace {

void addRestorable(std::vector<Restorable>& files, const ifo::DiscSource& source,
                   const ScannedFile& file, const std::string& damage,
                   const ScannedBackup& backup) {
    if (damage.empty() || !backup.file || !backup.fault.empty()) return;
    files.push_back({&file, &*backup.file, source.displayPath(file.name), backup.path});
}

}  // namespace

std::vector<Restorable> restorableFiles(const EditorState& state) {
    std::vector<Restorable> files;
    const ScannedDisc* disc = state.disc().get();
    if (!disc) return files;
    addRestorable(files, disc->source, disc->vmg, disc->vmgDamage, disc->vmgBackup);
    for (const ScannedTitleSet& set : disc->titleSets) {
        if (disc->titleSet(set.number))
            addRestorable(files, disc->source, set.ifo, set.damage, set.backup);
    }
    return files;
}

std::string restoredText(const std::vector<Restorable>& files) {
    std::string text;
    for (const Restorable& r : files) {
        if (!text.empty()) text += ", ";
        text += ifo::entryName(r.path) + " (из " + ifo::entryName(r.backupPath) + ")";
    }
    return text;
}

std::vector<std::string> restoreFromBackups(const EditorState& state) {
    if (!state.disc()) throw txn::WriteRefused(code::kNoMovie, kRefuseNoMovie);
    const std::vector<Restorable> files = restorableFiles(state);
    if (files.empty())
        throw txn::WriteRefused(code::kNothingToRestore, kNothingToRestore,
                                state.disc()->source.path());
    for (const Restorable& r : files) {
        if (r.sameSize()) continue;
        throw txn::WriteRefused(
            code::kRestoreSize,
            ifo::entryName(r.path) + kRestoreSizeDiffers + ifo::entryName(r.backupPath) +
                " (байт: " + std::to_string(r.file->bytes.size()) + " и " +
                std::to_string(r.backup->bytes.size()) + ")" + kRestoreSizeDiffersEnd,
            r.path);
    }

    const ifo::DiscSource source = openDisc(state.storage(), state.disc()->source.path());
    txn::UndoStore store(state.storage(), state.undoRoot());
    txn::Session session = openWritable(state.storage(), placeOf(source), &store);
    std::vector<std::string> warnings = session.recoveryWarnings();

    std::vector<txn::Member> members;
    std::vector<ifo::Bytes> contents;
    std::vector<txn::Patch> patches;
    for (const Restorable& r : files) {
        // Both must hold exactly what the scan read: the backup as the scan found it sound,
        // the file as the undo record will put it back.
        const txn::Member file = memberOf(source, r.file->name);
        const txn::Member backup = memberOf(source, r.backup->name);
        ifo::Bytes now = session.read(file);
        if (now != r.file->bytes || session.read(backup) != r.backup->bytes) {
            throw txn::WriteRefused(txn::code::kStale, txn::kRefuseStale,
                                    now != r.file->bytes ? r.path : r.backupPath);
        }
        patches.push_back({members.size(), 0, r.backup->bytes});
        members.push_back(file);
        contents.push_back(std::move(now));
    }
    const std::vector<txn::Change> changes =
        txn::changesOf(patches, [&](std::size_t member, std::uint64_t position, std::size_t count) {
            const auto from = contents[member].begin() + static_cast<long>(position);
            return ifo::Bytes(from, from + static_cast<long>(count));
        });
    const txn::Committed committed =
        session.commit(members, changes, &store, txn::UndoStore::canonicalDisc(source.path()));
    warnings.insert(warnings.end(), committed.warnings.begin(), committed.warnings.end());
    return warnings;
}

}  // namespace editing
